// The configuration document's tuning object, from bytes the static host sent.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "KDDictionary.h"
#include "base/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(text, document)) return 0;
    KDDictionary::ParseConfigJson(document);
    if (document.IsObject() && document.HasMember("kvt_randparam")) {
        KDDictionary::ParseConfigJson(document["kvt_randparam"]);
    }
    // Phrases pile up across inputs otherwise.
    KDDictionary::_WinPhrases.clear();
    return 0;
}
