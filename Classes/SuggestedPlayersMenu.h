#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "2d/Layer.h"
#include "FacebookImpl.h"
#include "SuggestedPlayerInfo.h"
#include "game/ui/IMenuCallback.h"

class FacebookAppRequestsAvailableEvent;
class IncrementalFeatureStateUpdatedEvent;
class MenuPopup;
class RecentlyJoinedFriendAddedEvent;
class RecentlyJoinedFriendLoadedEvent;
class RecentlyJoinedFriendRemovedEvent;
class RecentlyJoinedFriendsData;
class UserDataUpdatedEvent;

// The main screen's section of players to start a game with: friends who came in by an invitation
// (recently joined) and, while the player has fewer active games than the configured limit, up to a few
// social friends who play and have no game with him, picked at random. A tap starts or resumes the game
// and the player leaves the section; a tapped suggestion is not suggested again in this run. The section
// also ends the road of an invited player: the inviter hears of the install and is listed.
class SuggestedPlayersMenu : public cocos2d::Layer, public IMenuCallback {
public:
    struct Links {
        // The seed of each shuffle; empty: CC_RANDOM_SEED when set, else the system's random device.
        std::function<unsigned()> seed;
    };
    static Links& GetLinks();

    static SuggestedPlayersMenu* create();
    bool init() override;
    ~SuggestedPlayersMenu() override;

    void Repopulate();
    // The first active game with a player shown drops him; true when one did.
    bool UpdateSuggestedPlayersOnGameUpdate();
    void RemoveSuggestedPlayer(uint64_t userId);
    int GetNumItems() const { return static_cast<int>(_suggested.size() + _recentlyJoined.size()); }
    bool HasRecentlyJoinedFriends() const { return !_recentlyJoined.empty(); }
    void OnLogout();
    static RecentlyJoinedFriendsData* GetRecentlyJoinedFriendsData();
    // The inviter who brought the player in: nothing for 0, without the feature record, or for an inviter
    // already listed; else the install is announced to him and he is listed.
    static void ProcessInvitedPlayer(uint64_t inviterId, const std::string& source);

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void OnRecentlyJoinedFriendLoaded(RecentlyJoinedFriendLoadedEvent* event);
    void OnRecentlyJoinedFriendAdded(RecentlyJoinedFriendAddedEvent* event);
    void OnRecentlyJoinedFriendRemoved(RecentlyJoinedFriendRemovedEvent* event);
    void OnAppRequestsAvailable(FacebookAppRequestsAvailableEvent* event);
    void OnFeatureStateUpdated(IncrementalFeatureStateUpdatedEvent* event);
    void OnUserDataUpdated(UserDataUpdatedEvent* event);

    MenuPopup* GetBuilder() const { return _builder.get(); }
    // The record each row shows, by row tag.
    const std::unordered_map<int, SuggestedPlayerInfo*>& GetRows() const { return _rows; }
    uint64_t GetAppRequestInviter() const { return _appRequestInviter; }

private:
    void ClearRows();
    void AddSuggestedFriends();
    void BuildCandidates();
    bool IsEligible(const FacebookImpl::UserInfo& user) const;
    void AddRow(SuggestedPlayerInfo* record, int clip);
    void ProcessAppRequests();
    void ProcessInvitations();
    void StartGameWith(const SuggestedPlayerInfo& record);
    void Dismiss(uint64_t socialId);
    static unsigned ShuffleSeed();

    std::unique_ptr<MenuPopup> _builder;
    std::unordered_map<uint64_t, std::unique_ptr<SuggestedPlayerInfo>> _suggested;
    std::unordered_map<uint64_t, std::unique_ptr<SuggestedPlayerInfo>> _recentlyJoined;
    std::unordered_set<uint64_t> _dismissed;
    std::unordered_map<int, SuggestedPlayerInfo*> _rows;
    // Copies of the eligible friends: the client's list may be fetched again meanwhile.
    std::vector<FacebookImpl::UserInfo> _candidates;
    uint64_t _appRequestInviter = 0;
    bool _invitedPlayerLoaded = false;
    bool _appRequestInviterLoaded = false;
    bool _recordPresent = false;
    // A tap was taken: the rows wait for their rebuild and take no other tap.
    bool _tapTaken = false;
};
