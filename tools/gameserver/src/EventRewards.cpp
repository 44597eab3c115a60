/*
 * Turns the events JSON into payment limits once, then checks each claim against those limits and
 * a count per user and event kept in Storage. A claim that passes adds one to its count before
 * returning true, so a caller that gets true has already used up one payment. If the document does
 * not parse, the event id stays 0 and both kinds of claim are refused.
 */
#include "EventRewards.h"

#include <rapidjson/document.h>

#include <algorithm>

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
    // IsInt accepts only 32-bit whole numbers, so a missing member, a string, 2.5 and 3000000000
    // are all read as 0.
    const rapidjson::Value* member = EventRewardMember(object, key);
    return member != nullptr && member->IsInt() ? member->GetInt() : 0;
}

}  // namespace

EventRewards::EventRewards(const std::string& eventsDocument) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(eventsDocument, document) || !document.IsObject()) return;
    _eventId = static_cast<int>(EventRewardInt(document, "ID"));
    if (const rapidjson::Value* rewards = EventRewardMember(document, "rewards")) {
        _largestPartReward =
            std::max(EventRewardInt(*rewards, "draw"), EventRewardInt(*rewards, "challenges"));
    }
    const rapidjson::Value* challenges = EventRewardMember(document, "challenges");
    // The id and part reward are already set here, so an event without drawings refuses coin
    // claims but can still pay bombs.
    if (challenges == nullptr || !challenges->IsArray()) return;
    for (const rapidjson::Value& challenge : challenges->GetArray()) {
        const rapidjson::Value* drawings = EventRewardMember(challenge, "drawings");
        if (drawings == nullptr || !drawings->IsArray()) continue;
        for (const rapidjson::Value& drawing : drawings->GetArray()) {
            // Equal amounts merge in the set but not in the count: drawings worth 10, 10 and 20
            // give two accepted amounts and three payments.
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

bool EventRewards::ClaimBombs(Storage& storage, long long user, long long bombs, long long now) const {
    if (_eventId == 0 || bombs > _largestPartReward) return false;
    const std::string event = std::to_string(_eventId);
    // The tally counts claims, not bombs, so a small claim uses up one of the two as well.
    if (storage.Tally(kEventBombsTally, user, event) >= kEventParts) return false;
    storage.AddTally(kEventBombsTally, user, event, 1, now);
    return true;
}

}  // namespace gameserver
