// Sprite-sheet property lists: frames of every layout, aliases and format-3 meshes built from arbitrary
// dictionaries, and every frame's mesh read back in full.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cache logs every malformed frame; the fuzzer's own output goes to stderr.
    static FILE* quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;
    // Never uploaded: frames only keep it.
    static Texture2D* texture = new Texture2D();
    if (size >= 0x7fffffff) return 0;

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
        }
    }
    SpriteFrameCache::destroyInstance();
    return 0;
}
