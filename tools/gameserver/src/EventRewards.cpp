#include "EventRewards.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

constexpr long long kEventParts = 2;
const char kEventCoinsTally[] = "event_coin_payments";
const char kEventBombsTally[] = "event_bomb_payments";

const rapidjson::Value* EventRewardMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

long long EventRewardInt(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = EventRewardMember(object, key);
    return member != nullptr && member->IsInt() ? member->GetInt() : 0;
}

// The parts of the event ("Words", "Challenges") that the player's stored feature record ("Events")
// holds as completed.
std::set<std::string> CompletedParts(Storage& storage, long long user, int eventId) {
    std::set<std::string> parts;
    const std::optional<StoredBlob> features = storage.ReadBlob("", std::to_string(user) + ":incfeature");
    rapidjson::Document records;
    if (!features || !cocos2d::JsonReader::parse(features->data, records) || !records.IsArray()) return parts;
    for (const auto& record : records.GetArray()) {
        const rapidjson::Value* id = EventRewardMember(record, "FeatureID");
        const rapidjson::Value* text = EventRewardMember(record, "Data");
        if (id == nullptr || !id->IsString() || std::string(id->GetString()) != "Events" || text == nullptr ||
            !text->IsString())
            continue;
        rapidjson::Document data;
        if (!cocos2d::JsonReader::parse(text->GetString(), data) || EventRewardInt(data, "EventID") != eventId)
            return parts;
        const rapidjson::Value* completion = EventRewardMember(data, "Completion");
        if (completion == nullptr || !completion->IsObject()) return parts;
        for (const auto& part : completion->GetObject()) {
            if (part.value.IsBool() && part.value.GetBool()) parts.insert(part.name.GetString());
        }
        return parts;
    }
    return parts;
}

}  // namespace

EventRewards::EventRewards(const std::string& eventsDocument) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(eventsDocument, document) || !document.IsObject()) return;
    _eventId = static_cast<int>(EventRewardInt(document, "ID"));
    if (const rapidjson::Value* rewards = EventRewardMember(document, "rewards")) {
        _wordsReward = std::max(0LL, EventRewardInt(*rewards, "draw"));
        _challengesReward = std::max(0LL, EventRewardInt(*rewards, "challenges"));
    }
    const rapidjson::Value* challenges = EventRewardMember(document, "challenges");
    if (challenges == nullptr || !challenges->IsArray()) return;
    for (const rapidjson::Value& challenge : challenges->GetArray()) {
        const rapidjson::Value* drawings = EventRewardMember(challenge, "drawings");
        if (drawings == nullptr || !drawings->IsArray()) continue;
        for (const rapidjson::Value& drawing : drawings->GetArray()) {
            ++_drawings;
            _coinAmounts.insert(EventRewardInt(drawing, "c"));
        }
    }
}

bool EventRewards::ClaimCoins(Storage& storage, long long user, long long coins, long long now) const {
    if (_eventId == 0 || _coinAmounts.count(coins) == 0) return false;
    const std::string event = std::to_string(_eventId);
    if (storage.Tally(kEventCoinsTally, user, event) >= static_cast<long long>(_drawings)) return false;
    storage.AddTally(kEventCoinsTally, user, event, 1, now);
    return true;
}

long long EventRewards::ClaimBombs(Storage& storage, long long user, long long bombs, long long now) const {
    if (_eventId == 0) return 0;
    const std::string event = std::to_string(_eventId);
    const std::set<std::string> completed = CompletedParts(storage, user, _eventId);
    std::optional<std::pair<std::string, long long>> paid;
    for (const auto& [part, reward] : {std::pair<std::string, long long>{"Words", _wordsReward},
                                       std::pair<std::string, long long>{"Challenges", _challengesReward}}) {
        if (reward <= 0 || completed.count(part) == 0) continue;
        if (storage.Tally(kEventBombsTally, user, event + ":" + part) > 0) continue;
        if (!paid || (reward == bombs && paid->second != bombs)) paid = {part, reward};
    }
    // Files from before parts were paid by name count the parts paid in all.
    if (!paid || storage.Tally(kEventBombsTally, user, event) >= kEventParts) return 0;
    storage.AddTally(kEventBombsTally, user, event + ":" + paid->first, 1, now);
    storage.AddTally(kEventBombsTally, user, event, 1, now);
    return paid->second;
}

}  // namespace gameserver
