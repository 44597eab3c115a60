// Particle property lists: every key read from an arbitrary dictionary, inline texture data decoded
// (base64, gzip or zlib, image), and the loaded system run for a few steps so its values reach the
// simulation and the quads. Texture file names are dropped: a name from the input would read
// whatever file it names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "2d/ParticleSystemQuad.h"
#include "base/Director.h"
#include "base/RandomHelper.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "support/GLTestEnvironment.h"

using namespace cocos2d;

namespace {

class FuzzedSystem : public ParticleSystemQuad {
public:
    bool load(const ValueMap& dictionary) { return initWithDictionary(dictionary, "fuzz/"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;
    static const bool glReady = [] {
        cocos2d::GLContextProvider* gl = cctest::GLTestEnvironment::get();
        return gl && gl->makeCurrent();
    }();
    if (!glReady) abort();
    if (size >= 0x7fffffff) return 0;

    ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    dictionary.erase("textureFileName");
    // Both random sources are reset per input, so a run explores the same way on every machine.
    srand(1);
    RandomHelper::getEngine().seed(1);
    auto* system = new FuzzedSystem();
    if (system->load(dictionary)) {
        for (int i = 0; i < 3; ++i) system->update(0.25f);
    }
    system->release();
    Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
