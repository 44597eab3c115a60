// Bitmap-font descriptions, text and binary: any bytes either parse into glyphs, kernings and an image
// name, or are refused with a reason; every parsed glyph is then read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "2d/BMFontConfiguration.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser logs every refused file; the fuzzer's own output goes to stderr.
    static FILE* quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;
    BMFontConfiguration* config = BMFontConfiguration::createWithData(data, size, "/fonts/fuzz.fnt");
    if (config) {
        volatile float sum = 0;
        for (unsigned int id : *config->characterSet) {
            const BMFontDef* def = config->findFontDef(id);
            if (def) sum = sum + def->rect.size.width + def->xAdvance;
        }
        for (const auto& kerning : config->kerningDictionary) sum = sum + static_cast<float>(kerning.second);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
