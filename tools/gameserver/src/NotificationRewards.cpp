/*
 * Decides whether a player may claim a notification's reward now. The constructor reads the
 * notifications' JSON into a table from reward id to waiting time, and Claim checks that table,
 * then the player's suspension, then the time of his earlier claim kept in storage. A successful
 * claim is noted there but not paid out here; that is left to the caller.
 */
#include "NotificationRewards.h"

#include <optional>
#include <string>
#include <utility>

#include <rapidjson/document.h>

#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

const char kNotificationTally[] = "notification_rewards";

// Gives -1 for a member that is missing, negative, no integer or beyond 32 bits, which Name then
// drops.
long long UnsignedMember(const rapidjson::Value& object, const char* key) {
    if (!object.HasMember(key) || !object[key].IsUint()) return -1;
    return object[key].GetUint();
}

constexpr long long kSecondsPerBanDay = 86400;

// The suspension the player's stored record holds is running: a ban of some days, from its start (a
// record without a start is suspended from whenever it is read).
bool IsSuspended(Storage& storage, long long user, long long now) {
    const std::optional<StoredBlob> record = storage.ReadBlob("", std::to_string(user) + ":user");
    rapidjson::Document json;
    // A missing or unreadable record counts as not suspended.
    if (!record || !cocos2d::JsonReader::parse(record->data, json) || !json.IsObject()) return false;
    const auto ban = std::as_const(json).FindMember("UserBanned");
    if (ban == std::as_const(json).MemberEnd() || !ban->value.IsObject()) return false;
    const auto days = ban->value.FindMember("NoOfDaysUserBanned");
    if (days == ban->value.MemberEnd() || !days->value.IsInt() || days->value.GetInt() <= 0) return false;
    const auto start = ban->value.FindMember("BannedStartTime");
    if (start == ban->value.MemberEnd() || !start->value.IsInt64() || start->value.GetInt64() <= 0)
        return true;
    // With a start of 1000000 and 3 days the ban ends at 1000000 + 259200 = 1259200, and at that
    // very second the player is free again. The day length is a long long, so a large number of
    // days does not overflow an int.
    return start->value.GetInt64() + days->value.GetInt() * kSecondsPerBanDay > now;
}

}  // namespace

NotificationRewards::NotificationRewards(const std::string& notificationsJson) {
    rapidjson::Document document;
    // Without readable notifications the table stays empty, and Claim then refuses every reward.
    if (!cocos2d::JsonReader::parse(notificationsJson, document) || !document.IsObject()) return;
    if (document.HasMember("notification_templates") && document["notification_templates"].IsObject()) {
        for (const auto& kind : std::as_const(document)["notification_templates"].GetObject()) {
            if (!kind.value.IsObject()) continue;
            Name(UnsignedMember(kind.value, "reward_id"),
                 UnsignedMember(kind.value, "reward_expiration_time"));
        }
    }
    if (!document.HasMember("daily_notifs") || !document["daily_notifs"].IsArray()) return;
    for (const auto& note : document["daily_notifs"].GetArray()) {
        if (!note.IsObject()) continue;
        Name(UnsignedMember(note, "reward_id"), UnsignedMember(note, "reward_expiration_time"));
    }
}

void NotificationRewards::Name(long long rewardId, long long window) {
    if (rewardId <= 0 || window <= 0) return;
    // Several notifications may name the same reward; the longest window wins, so 3600 followed by
    // 600 stays 3600. A new id starts at 0, which any accepted window exceeds.
    long long& kept = _windows[rewardId];
    if (window > kept) kept = window;
}

bool NotificationRewards::Claim(Storage& storage, long long user, long long rewardId, long long now) const {
    const auto window = _windows.find(rewardId);
    if (window == _windows.end()) return false;
    // A notification is to draw a player back; a suspended one is not to be drawn back, nor paid.
    if (IsSuspended(storage, user, now)) return false;
    const std::string reward = std::to_string(rewardId);
    // With a window of 3600, a claim noted at 1000 blocks the next one up to 4599, and 4600 is
    // accepted. A refused claim is not noted, so asking early does not lengthen the wait.
    if (storage.Tally(kNotificationTally, user, reward) > 0 &&
        now - storage.TallyTime(kNotificationTally, user, reward) < window->second)
        return false;
    storage.AddTally(kNotificationTally, user, reward, 1, now);
    return true;
}

}  // namespace gameserver
