// The login bundle as the server hands it over: records nested too deep to read are cut out. A bundle
// that reads as it is comes back unchanged, nothing is ever added, and whatever was cut was a record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "LoginBundle.h"
#include "base/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int dropped = 0;
    const std::string kept = LoginBundle::WithoutUnreadableRecords(text, dropped);
    if (kept.size() > text.size()) __builtin_trap();
    if ((kept != text) != (dropped > 0)) __builtin_trap();
    // The reader ends a text at a NUL byte as at its end, so what lies after one is never read, while
    // the cutting looks at every byte: only a text without NUL bytes must read whole with nothing cut.
    if (text.find('\0') != std::string::npos) return 0;
    rapidjson::Document document;
    if (cocos2d::JsonReader::parse(text, document) && dropped != 0) __builtin_trap();
    return 0;
}
