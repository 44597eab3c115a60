/*
 * Keeps a map from friend id to inviter type and two non-negative numbers, and moves them to and
 * from JSON. ReadFromObject merges stored values into the held ones, asks for user data not yet
 * loaded and fires the loaded event, without saving. The mutators share one order: drop calls that
 * change nothing, update the field, save through IncrementalFeatureManager, then fire the event,
 * so listeners find the new state in place.
 */
#include "RecentlyJoinedFriendsData.h"

#include <algorithm>

#include "GameListManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "InvitedFriendsJoinedEvent.h"
#include "NoAdsEndingTimeUpdatedEvent.h"
#include "RecentlyJoinedFriendAddedEvent.h"
#include "RecentlyJoinedFriendLoadedEvent.h"
#include "RecentlyJoinedFriendRemovedEvent.h"
#include "UserManager.h"
#include "game/model/GameListState.h"

namespace {

constexpr const char kRecentlyJoinedFriendsMember[] = "RecentlyJoinedFriends";
constexpr const char kRecentlyJoinedProgressMember[] = "NumOfInvitedFriendsJoinedProgress";
constexpr const char kRecentlyJoinedNoAdsEndMember[] = "TimeWhenNoAdsEnd";

// A 32-bit member at or above 0; the fallback when it is missing or of another kind.
int RecentlyJoinedNonNegative(const rapidjson::Value& object, const char* name, int fallback) {
    const auto found = object.FindMember(name);
    // A number too big for int, such as 3000000000, or one written as 3.0 also yields the
    // fallback; -5 passes and becomes 0.
    if (found == object.MemberEnd() || !found->value.IsInt()) return fallback;
    return std::max(0, found->value.GetInt());
}

// Takes an rvalue so that callers can pass a temporary, which lives just until the calling
// statement ends.
void RecentlyJoinedFire(EventBase&& event) {
    EventManager::GetInstance()->FireEvent(&event);
}

void RecentlyJoinedSave() {
    IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
}

}  // namespace

// Only a value that is not an object gives false; bad entries inside it are skipped one by one.
bool RecentlyJoinedFriendsData::ReadFromObject(const rapidjson::Value& object) {
    if (!object.IsObject()) return false;
    const auto friends = object.FindMember(kRecentlyJoinedFriendsMember);
    if (friends != object.MemberEnd() && friends->value.IsArray()) {
        for (const rapidjson::Value& entry : friends->value.GetArray()) {
            if (!entry.IsObject()) continue;
            const auto id = entry.FindMember("userid");
            // Id 0 is refused here as in AddFriend, so it never becomes a key.
            if (id == entry.MemberEnd() || !id->value.IsUint64() || id->value.GetUint64() == 0) continue;
            const auto type = entry.FindMember("inviter_type");
            // Only 2 reads as InvitedByMe; 1, 0, 7, text or a missing member all become InvitedMe.
            // An id that is already held takes the type read last.
            const bool typed =
                type != entry.MemberEnd() && type->value.IsUint() && type->value.GetUint() <= 2;
            // Stored in ascending order, each friend goes in at the end in constant time.
            _friends.insert_or_assign(_friends.end(), id->value.GetUint64(),
                                      typed && type->value.GetUint() == 2 ? InvitedByMe : InvitedMe);
        }
    }
    // The held value is the fallback, so a missing member leaves it unchanged instead of resetting
    // it to 0.
    _progress = RecentlyJoinedNonNegative(object, kRecentlyJoinedProgressMember, _progress);
    _noAdsEnd = RecentlyJoinedNonNegative(object, kRecentlyJoinedNoAdsEndMember, _noAdsEnd);
    UserManager* users = UserManager::GetInstance();
    for (const auto& [userId, type] : _friends) {
        // Only users without data are requested, which spares a load for those already known.
        if (users->GetUserData(userId) == nullptr) users->LoadUserData(userId);
    }
    RecentlyJoinedFire(RecentlyJoinedFriendLoadedEvent());
    return true;
}

// Writes members without opening or closing an object, so the caller must have one open on the
// writer. The map yields ids in ascending order, the order ReadFromObject's insertion hint relies
// on for speed.
bool RecentlyJoinedFriendsData::WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    // An empty list is left out altogether, and reading such an object adds no friends.
    if (!_friends.empty()) {
        writer.Key(kRecentlyJoinedFriendsMember);
        writer.StartArray();
        for (const auto& [id, type] : _friends) {
            writer.StartObject();
            writer.Key("userid");
            writer.Uint64(id);
            writer.Key("inviter_type");
            writer.Uint(static_cast<unsigned>(type));
            writer.EndObject();
        }
        writer.EndArray();
    }
    writer.Key(kRecentlyJoinedProgressMember);
    writer.Int(_progress);
    writer.Key(kRecentlyJoinedNoAdsEndMember);
    writer.Int(_noAdsEnd);
    return true;
}

void RecentlyJoinedFriendsData::AddFriend(uint64_t userId, bool invitedMe) {
    if (userId == 0 || HasFriend(userId) || userId == GameSettings::GetMobileUserID()) return;
    GameListState* games = GameListManager::GetInstance()->FindLocalGameListState();
    // When there is no local game list the check is skipped and the friend is added.
    if (games != nullptr && games->GetGameIDWithOpponent(userId) != nullptr) return;
    _friends[userId] = invitedMe ? InvitedMe : InvitedByMe;
    RecentlyJoinedSave();
    UserManager::GetInstance()->LoadUserData(userId);
    RecentlyJoinedFire(RecentlyJoinedFriendAddedEvent(userId));
}

void RecentlyJoinedFriendsData::RemoveFriend(uint64_t userId) {
    // An id that is not listed causes neither a save nor an event.
    if (_friends.erase(userId) == 0) return;
    RecentlyJoinedSave();
    RecentlyJoinedFire(RecentlyJoinedFriendRemovedEvent());
}

void RecentlyJoinedFriendsData::SetNumOfInvitedFriendsJoinedProgress(int progress) {
    // Clamped before the comparison: -3 while the progress is 0 becomes 0, counts as no change and
    // ends here.
    progress = std::max(0, progress);
    if (progress == _progress) return;
    _progress = progress;
    RecentlyJoinedSave();
    RecentlyJoinedFire(InvitedFriendsJoinedEvent(progress));
}

void RecentlyJoinedFriendsData::SetTimeWhenNoAdsEnd(int end) {
    end = std::max(0, end);
    if (end == _noAdsEnd) return;
    _noAdsEnd = end;
    RecentlyJoinedSave();
    // The event carries the clamped time, the same value that was stored and saved.
    RecentlyJoinedFire(NoAdsEndingTimeUpdatedEvent(end));
}
