// The small JSON reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cocos2d::Json_dispose(cocos2d::Json_create(text.c_str()));
    return 0;
}
