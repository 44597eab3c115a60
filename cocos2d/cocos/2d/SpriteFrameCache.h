#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class PolygonInfo;
class Texture2D;

// The process-wide registry of sprite frames by name, filled from sprite-sheet property lists ("format"
// 0 to 3, with aliases and, in format 3, triangle meshes). The first frame loaded under a name wins.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    // The next getInstance makes a new, empty cache.
    static void destroyInstance();

    ~SpriteFrameCache() override;

    // Loads a sheet once per name. A sheet whose texture could not be loaded is not remembered, so a
    // later call tries it again.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithDictionary(ValueMap& dictionary, const std::string& textureFileName);
    void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);

    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // Holds the frame under the name (retained), in place of any frame of that name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Space-separated integers; empty or non-numeric pieces read as 0.
    static void parseIntegerList(const std::string& string, std::vector<int>& res);
    static void initializePolygonInfo(const Size& textureSize, const Size& spriteSize,
                                      const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                                      const std::vector<int>& triangleIndices, PolygonInfo& polygonInfo);

protected:
    SpriteFrameCache() = default;
    bool init();

    // Loads the texture (honouring "pixelFormat") and adds the frames; false when the texture failed.
    bool addSpriteFramesWithTextureFile(ValueMap& dictionary, const std::string& textureFileName);
    // The frame an entry describes in the given layout, or null for an entry that is not a dictionary
    // or a format-3 mesh that cannot be placed.
    SpriteFrame* buildFrame(const Value& entry, int format, Texture2D* texture, const Size& textureSize);

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> _loadedFileNames;

    static SpriteFrameCache* s_sharedSpriteFrameCache;
};

NS_CC_END
