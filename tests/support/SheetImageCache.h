#pragma once

#include <string>

namespace cctest {

// Sprite sheets loaded into the sprite-frame cache from pictures decoded once a process. The bundle's art
// does not change while the tests run, and decoding and premultiplying every sheet again in each test's
// set-up took a sixth of the GL tests' time. Each test still gets textures and frames of its own: only the
// decoded pixels are kept.
class SheetImageCache {
public:
    // As SpriteFrameCache::addSpriteFramesWithFile, the sheet's texture uploaded from the kept pixels.
    static void addSpriteFramesWithFile(const std::string& plist);
};

}  // namespace cctest
