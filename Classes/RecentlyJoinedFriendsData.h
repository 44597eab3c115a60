#pragma once

#include <cstdint>
#include <map>

#include "IFeatureData.h"

// The friends linked to the player by an invitation, the friends joined towards the next no-ads
// milestone and the server time at which the current days without ads end, kept in the per-user
// feature blob. Every change is saved at once and announced by its event.
class RecentlyJoinedFriendsData : public IFeatureData {
public:
    static constexpr const char* kFeatureId = "RecentlyJoinedFriendsKD";

    // How the listed friend is linked to the player.
    enum InviterType : int { InvitedMe = 1, InvitedByMe = 2 };

    RecentlyJoinedFriendsData() = default;
    ~RecentlyJoinedFriendsData() override = default;

    // Adds the stored friends to those held; members of the wrong kind count as missing.
    bool ReadFromObject(const rapidjson::Value& object) override;
    bool WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) override;

    // Ignored for 0, the player himself, a friend already listed and one the player has a game with.
    void AddFriend(uint64_t userId, bool invitedMe);
    void RemoveFriend(uint64_t userId);
    bool HasFriend(uint64_t userId) const { return _friends.count(userId) != 0; }
    const std::map<uint64_t, int>& GetFriends() const { return _friends; }

    int GetNumOfInvitedFriendsJoinedProgress() const { return _progress; }
    void SetNumOfInvitedFriendsJoinedProgress(int progress);
    int GetTimeWhenNoAdsEnd() const { return _noAdsEnd; }
    void SetTimeWhenNoAdsEnd(int end);

private:
    std::map<uint64_t, int> _friends;
    int _progress = 0;
    int _noAdsEnd = 0;
};
