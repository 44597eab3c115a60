/*
 * Reads rapidjson values without failing on absent members or unexpected element types: callers
 * get null, a shorter list or their fallback.
 */
#include "NotificationConfigJson.h"

#include "GameSettings.h"

namespace NotificationConfigJson {

const rapidjson::Value* ForLocale(const rapidjson::Value& object) {
    if (!object.IsObject()) return nullptr;
    // The selected locale wins, then en_us. The result points into the document and must not
    // outlive it.
    for (const std::string& locale : {GameSettings::GetSelectedLocale(), std::string("en_us")}) {
        const auto found = object.FindMember(locale.c_str());
        if (found != object.MemberEnd()) return &found->value;
    }
    return nullptr;
}

std::vector<std::string> Texts(const rapidjson::Value& array, size_t limit) {
    std::vector<std::string> texts;
    if (!array.IsArray()) return texts;
    for (const auto& element : array.GetArray()) {
        // Skipped elements do not count: with limit 2, "a", 5, "b", "c" gives a and b.
        if (texts.size() == limit) break;
        if (element.IsString()) texts.emplace_back(element.GetString(), element.GetStringLength());
    }
    return texts;
}

// Needs a JSON object, as FindMember requires; 2.5 gives the fallback.
int IntOr(const rapidjson::Value& object, const char* name, int fallback) {
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsInt() ? found->value.GetInt() : fallback;
}

}  // namespace NotificationConfigJson
