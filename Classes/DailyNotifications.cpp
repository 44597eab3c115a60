/*
 * Reads the configuration's daily notes into records and keeps a list of pointers to them.
 * ParseJson replaces the list: an enabled element becomes a record in a store that is never
 * emptied, and its address joins the list. GetNotificationConfigs returns a copy of the list, so
 * callers share the records but not the list itself.
 */
#include "DailyNotifications.h"

#include <deque>

#include "NotificationConfigJson.h"

namespace {

// Every series ever read; the list holds pointers into it.
std::deque<DailyNotificationConfig>& KeptConfigs() {
    // A deque, because push_back leaves its existing elements where they are; a growing vector
    // would move them and break the pointers. As nothing is removed, lists handed out before a new
    // parse still point to live records.
    static std::deque<DailyNotificationConfig> kept;
    return kept;
}

bool Enabled(const rapidjson::Value& element) {
    const auto enabled = element.FindMember("enabled");
    // Only a JSON true counts; a missing flag, 1 or "true" leaves the element out.
    return enabled != element.MemberEnd() && enabled->value.IsBool() && enabled->value.GetBool();
}

DailyNotificationConfig ConfigOf(const rapidjson::Value& element) {
    using NotificationConfigJson::IntOr;
    DailyNotificationConfig config;
    config.start = IntOr(element, "start", 0);
    config.end = IntOr(element, "end", 0);
    config.interval = IntOr(element, "interval", 0);
    const auto messages = element.FindMember("messages");
    if (messages != element.MemberEnd()) {
        if (const rapidjson::Value* texts = NotificationConfigJson::ForLocale(messages->value))
            config.messages = NotificationConfigJson::Texts(*texts, DailyNotifications::kMaxConfigs);
    }
    config.rewardId = IntOr(element, "reward_id", 0);
    const auto expiration = element.FindMember("reward_expiration_time");
    if (expiration != element.MemberEnd() && expiration->value.IsUint())
        config.rewardExpirationTime = expiration->value.GetUint();
    const auto url = element.FindMember("reward_url");
    if (url != element.MemberEnd() && url->value.IsString()) config.rewardUrl = url->value.GetString();
    const auto reward = element.FindMember("reward_message");
    if (reward != element.MemberEnd()) {
        const rapidjson::Value* text = NotificationConfigJson::ForLocale(reward->value);
        if (text != nullptr && text->IsString()) config.rewardMessage = text->GetString();
    }
    const auto common = element.FindMember("enable_common_time");
    config.commonTimeEnabled =
        common != element.MemberEnd() && common->value.IsBool() && common->value.GetBool();
    if (config.commonTimeEnabled) {
        config.commonTimeHours = IntOr(element, "common_time_hours", 0);
        config.commonTimeMinutes = IntOr(element, "common_time_mins", 0);
    }
    return config;
}

}  // namespace

std::vector<DailyNotificationConfig*> DailyNotifications::_Configs;

void DailyNotifications::AddNotificationConfig(DailyNotificationConfig* config) {
    _Configs.push_back(config);
}

std::vector<DailyNotificationConfig*> DailyNotifications::GetNotificationConfigs() {
    return _Configs;
}

void DailyNotifications::ParseJson(const rapidjson::Value& value) {
    // Anything but an array leaves the earlier list in force, while an empty array clears it.
    if (!value.IsArray()) return;
    _Configs.clear();
    for (const auto& element : value.GetArray()) {
        if (_Configs.size() == kMaxConfigs) break;
        // The object test comes first because FindMember needs an object. Skipped elements take no
        // place under kMaxConfigs.
        if (!element.IsObject() || !Enabled(element)) continue;
        KeptConfigs().push_back(ConfigOf(element));
        AddNotificationConfig(&KeptConfigs().back());
    }
}
