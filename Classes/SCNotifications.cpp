/*
 * Keeps one process-wide set of reminder times and messages, filled from JSON or entry by entry.
 * ParseJson empties a list before refilling it, so reading the same document twice leaves no
 * duplicates, while the two Add methods append. Readers get a copy, which later parsing does not
 * change.
 */
#include "SCNotifications.h"

#include "NotificationConfigJson.h"

SCNotificationConfig SCNotifications::_Configs;

void SCNotifications::AddStartTimes(unsigned value, int set) {
    if (set == 1) {
        _Configs.startTimesSet1.push_back(value);
    } else {
        _Configs.startTimesSet2.push_back(static_cast<int>(value));
    }
}

void SCNotifications::AddNotifMsgConfig(std::string text) {
    _Configs.messages.push_back(std::move(text));
}

SCNotificationConfig SCNotifications::GetNotificationConfigs() {
    return _Configs;
}

void SCNotifications::Clear() {
    _Configs = SCNotificationConfig();
}

void SCNotifications::ParseJson(const rapidjson::Value& value) {
    if (!value.IsObject()) return;
    const auto set1 = value.FindMember("start_times_set_1");
    if (set1 != value.MemberEnd() && set1->value.IsArray()) {
        _Configs.startTimesSet1.clear();
        for (const auto& time : set1->value.GetArray()) {
            // The limit counts accepted entries, so a skipped value such as -5 or "x" uses up none
            // of it.
            if (_Configs.startTimesSet1.size() == kMaxEntries) break;
            if (time.IsUint()) AddStartTimes(time.GetUint(), 1);
        }
    }
    const auto set2 = value.FindMember("start_times_set_2");
    if (set2 != value.MemberEnd() && set2->value.IsArray()) {
        _Configs.startTimesSet2.clear();
        for (const auto& time : set2->value.GetArray()) {
            if (_Configs.startTimesSet2.size() == kMaxEntries) break;
            // Signed here, so -60 is kept, where set 1 drops it.
            if (time.IsInt()) _Configs.startTimesSet2.push_back(time.GetInt());
        }
    }
    const auto messages = value.FindMember("messages");
    if (messages == value.MemberEnd() || !messages->value.IsObject()) return;
    const rapidjson::Value* localized = NotificationConfigJson::ForLocale(messages->value);
    // When the locale yields no texts the list is emptied, so messages read earlier do not linger.
    _Configs.messages = localized != nullptr ? NotificationConfigJson::Texts(*localized, kMaxEntries)
                                             : std::vector<std::string>();
}
