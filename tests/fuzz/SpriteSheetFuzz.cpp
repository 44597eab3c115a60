// Sprite-sheet property lists: frames of every layout, aliases and format-3 meshes built from arbitrary
// dictionaries, and every frame's mesh read back in full. The sheet stands in front of a real image
// file, so frames named "*.9.png" have their stretch markers read from it, wherever their rectangles lie.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GLTestEnvironment.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

// A 32 x 32 sheet, transparent but for opaque runs along its top row and left column.
std::string writeSheetImage(const cctest::TempFolder& folder) {
    cctest::RgbaImage image = cctest::solidImage(32, 32, 255, 255, 255, 0);
    for (int x = 5; x < 20; ++x) image.pixels[x * 4 + 3] = 255;
    for (int y = 3; y < 12; ++y) image.pixels[y * 32 * 4 + 3] = 255;
    return folder.write("sheet.png", cctest::encodePngBytes(image));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cache logs every malformed frame; the fuzzer's own output goes to stderr.
    static FILE* quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;
    static const bool glReady = [] {
        cocos2d::GLContextProvider* gl = cctest::GLTestEnvironment::get();
        if (!gl || !gl->makeCurrent()) return false;
        // Texture uploads check the GPU's limits.
        Configuration::getInstance()->gatherGPUInfo();
        return true;
    }();
    if (!glReady) abort();
    static const cctest::TempFolder folder;
    static const std::string imagePath = writeSheetImage(folder);
    if (size >= 0x7fffffff) return 0;

    // Kept across inputs: the cap insets it keeps per frame only grow by the frames of each input.
    static Texture2D* const texture = Director::getInstance()->getTextureCache()->addImage(imagePath);
    if (!texture) abort();
    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(dictionary, texture);

    const auto frames = dictionary.find("frames");
    if (frames != dictionary.end() && frames->second.getType() == Value::Type::MAP) {
        volatile float sum = 0;
        for (const auto& entry : frames->second.asValueMap()) {
            SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            if (!frame) continue;
            const TrianglesCommand::Triangles& mesh = frame->getPolygonInfo().triangles;
            for (int i = 0; i < mesh.indexCount; ++i) sum = sum + mesh.verts[mesh.indices[i]].vertices.x;
            sum = sum + texture->getSpriteFrameCapInset(frame).origin.x;
        }
    }
    SpriteFrameCache::destroyInstance();
    return 0;
}
