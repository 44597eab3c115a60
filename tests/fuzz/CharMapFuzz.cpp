// Char-map property lists: any bytes either give a texture name and a cell size that can be cut, or are
// refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "2d/FontCharMap.h"
#include "platform/FileUtils.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (size >= 0x7fffffff) return 0;
    const ValueMap dict =
        FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    CharMapConfig config;
    if (FontCharMap::parseConfig(dict, "fuzz.plist", &config)) {
        // A parsed map can always be cut into cells.
        if (config.itemWidth <= 0 || config.itemHeight <= 0) __builtin_trap();
        volatile int cells = (512 / config.itemWidth) * (512 / config.itemHeight);
        (void)cells;
    }
    return 0;
}
