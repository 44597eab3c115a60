/*
 * Prepares values for server calls: URL texts are fetched and escaped in one step, and bodies are
 * written through a JsonWriter that Json lends to the caller's function.
 */
#include "ServerCallText.h"

#include "GameSettings.h"
#include "YondelServer.h"

namespace ServerCallText {

std::string Escaped(const char* text) {
    // A std::string must not be built from a null pointer, so null is caught first.
    return text != nullptr ? GameSettings::Escape(text) : std::string();
}

std::string Escaped(const std::string& text) {
    return GameSettings::Escape(text);
}

std::string SessionID() {
    return GameSettings::Escape(GameSettings::GetSessionID());
}

std::string Locale() {
    return GameSettings::Escape(GameSettings::GetSelectedLocale());
}

std::string OS() {
    return GameSettings::Escape(GameSettings::GetOS());
}

int AppVersion() {
    // The link may be unset; the version is then 0.
    const auto& version = YondelServer::GetLinks().appVersionCode;
    return version ? version() : 0;
}

std::vector<unsigned char> Json(const std::function<void(JsonWriter&)>& write) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    write(writer);
    const char* text = buffer.GetString();
    // Copied by size, without the terminator, before the buffer goes away.
    return std::vector<unsigned char>(text, text + buffer.GetSize());
}

void WriteString(JsonWriter& writer, const char* key, const std::string& value) {
    writer.Key(key);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void WriteIds(JsonWriter& writer, const char* key, const std::vector<uint64_t>& ids) {
    writer.Key(key);
    writer.StartArray();
    // An empty list still writes the key, with [] as its value.
    for (const uint64_t id : ids) writer.Uint64(id);
    writer.EndArray();
}

}  // namespace ServerCallText
