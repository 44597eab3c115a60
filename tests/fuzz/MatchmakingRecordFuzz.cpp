// The matchmaking feature record: read, write, read again, the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordRoundTrip.h"
#include "base/JsonReader.h"
#include "game/model/MatchmakingData.h"

namespace {

// WriteToJSON is given a writer whose object is already open, so the enclosing braces come from
// here and the result can be parsed as a whole document.
std::string Written(MatchmakingData& record) {
    rapidjson::StringBuffer buffer;
    RecordJson::Writer writer(buffer);
    writer.StartObject();
    record.WriteToJSON(writer);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(reinterpret_cast<const char*>(data), size, document)) return 0;
    MatchmakingData first;
    if (!first.ReadFromObject(document)) return 0;
    const std::string text = Written(first);
    rapidjson::Document again;
    MatchmakingData second;
    // Refusal is fine for the input but not here: this text came from an accepted record, so
    // failing to parse or read it traps.
    if (!cocos2d::JsonReader::parse(text, again) || !second.ReadFromObject(again)) __builtin_trap();
    RequireSameText(text, Written(second));
    return 0;
}
