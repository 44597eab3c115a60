#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

// Readers shared by the notification configuration records.
namespace NotificationConfigJson {

// The member of an object keyed by locale for the selected locale, else for "en_us"; null when neither.
const rapidjson::Value* ForLocale(const rapidjson::Value& object);
// The texts of an array, at most limit of them; other elements are skipped.
std::vector<std::string> Texts(const rapidjson::Value& array, size_t limit);
int IntOr(const rapidjson::Value& object, const char* name, int fallback);

}  // namespace NotificationConfigJson
