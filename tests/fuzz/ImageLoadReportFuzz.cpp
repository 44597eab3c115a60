// The host's report of a downloaded image, from bytes the host application handed over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ui/CCUISpriteAsync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCUISpriteAsync::callback(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
