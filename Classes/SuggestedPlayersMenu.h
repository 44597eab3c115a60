#pragma once

#include <cstdint>
#include <string>

#include "2d/Layer.h"

class IncrementalFeatureStateUpdatedEvent;

// Stand-in for the main screen's suggested players until the social features are built: no rows
// unless a test sets standInItems, then a layer of standInHeight. It already finishes the invitation
// road of an invited player: once the feature record is there, the inviter is told of the install and
// listed as a recently joined friend.
class SuggestedPlayersMenu : public cocos2d::Layer {
public:
    static float standInHeight;
    static int standInItems;
    static bool standInRecentlyJoined;

    static SuggestedPlayersMenu* create();
    bool init() override;

    int GetNumItems() const { return standInItems; }
    bool HasRecentlyJoinedFriends() const { return standInRecentlyJoined; }
    // Rebuilds the rows; the main screen then lays itself out again.
    void Repopulate();
    void UpdateSuggestedPlayersOnGameUpdate() {}
    void OnLogout() {}
    // The inviter whose link brought the player in: nothing for 0, without the feature record, or for
    // an inviter already listed; else the install is announced to him and he is listed.
    static void ProcessInvitedPlayer(uint64_t inviterId, const std::string& source);
    void OnFeatureStateUpdated(IncrementalFeatureStateUpdatedEvent* event);
    ~SuggestedPlayersMenu() override;
};
