// A strings file on arbitrary bytes: the table is built, looked up by dotted keys, and the per-locale
// alternatives are read from the same document.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "LocalizedJsonStringInfo.h"
#include "StringTable.h"
#include "base/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    StringTable table;
    if (table.LoadJsonString(text)) {
        for (const char* key : {"", ".", "a", "a.b", "a.b.", "time.now", "..", "a..b"}) table.GetString(key);
    }
    rapidjson::Document document;
    if (cocos2d::JsonReader::parse(text, document)) {
        LocalizedJsonStringInfo info;
        info.ReadLocalizedStrings(document);
        info.GetStringForLanguage("de_de", 1);
        info.GetStringListSizeForLanguage("en");
    }
    return 0;
}
