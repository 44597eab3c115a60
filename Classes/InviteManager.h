#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "YondelServerOp.h"

class LogoutEvent;
class RecentlyJoinedFriendLoadedEvent;
class RecentlyJoinedFriendsData;
class ReloginEvent;

// Invite rewards: tells an inviter that the player he invited installed the game, grants the inviter
// his coins through the game server and, in the free edition under the turn-off-ads experiment, turns
// joined friends into milestones that switch ads off for some days.
//
// Every joined friend is paid once, to the account that counted him, whatever the network does: a grant
// is kept in the economy outbox until the server answers it, and an install check whose reply is lost
// stays pending in the settings store; each goes out again with its request id, which the server
// answers with its first reply instead of carrying the call out twice.
class InviteManager : public IRequestCallBack {
public:
    // The reward popup, plugged in at start-up; tests watch it here.
    struct Links {
        std::function<void(const std::string& title, const std::string& message, int coins, bool turnOffAds,
                           const std::string& source)>
            showRewardPopup;
    };
    static Links& GetLinks();

    static constexpr int kShareRewardVariants = 6;
    static constexpr int kSecondsPerDay = 86400;
    // Friends per milestone are kept to this many, so a bar never holds more fragments.
    static constexpr int kMaxMilestoneSize = 100;

    static InviteManager* GetInstance();

    // --- Configuration (the pre-login document) ---
    void UpdateVariantToRewardMap(int variant, int coins);
    int GetRewardValue() const;
    static bool IsTurnOffAdsExperimentEnabled();
    int GetTurnOffAdsNumMilestones() const { return _milestoneSize; }
    // Below 2 gives 1; above kMaxMilestoneSize is refused.
    void SetTurnOffAdsNumMilestones(int friends);
    int GetTurnOffAdsNumMilestonesRemaining() const;
    // The menus' line on the next milestone: "invite.menu_message" while no friend joined towards it,
    // else "invite.menu_message1", with the friends still needed, the days without ads a milestone
    // brings and the coins of the next friend filled in.
    std::string GetTurnOffAdsMenuMessage() const;
    int GetTurnOffAdsMilestoneFixedReward() const { return _fixedReward; }
    void SetTurnOffAdsMilestoneFixedReward(int coins);
    int GetTurnOffAdsMilestoneVaryingReward(int position) const;
    void SetTurnOffAdsMilestoneVaryingReward(int position, int coins);

    // --- The invited player's device ---
    void SendInstalledCommandToInviter(unsigned long long inviterId, const std::string& source);
    // Asks again, with its request id, an install check whose answer never arrived.
    void ResumePendingInstallCheck();

    // --- The inviter's device ---
    // A friend's installation was announced (once per friend id).
    void OnFriendInstalled(uint64_t friendId, const std::string& userName);
    void SetCanGrantReward(std::string userName);
    void CheckAndGrantReward();
    // Friends of the player logged in counted and not granted yet.
    int GetJoinedCount() const;
    // At login: the player's grants still out from earlier runs are answered here again.
    void ResumeStoredGrants();
    bool IsGrantPending() const { return !_grants.empty(); }

    void Callback(YondelServerOp* op, const void* context) override;

    // --- Popups ---
    void ShowShareRewardPopup();
    void ShowInstallRewardPopup(int coins);
    bool ShowRewardPopupIfApplicable();

    // --- Milestones and days without ads ---
    void UpdateNoAdsProgress(int coins);
    int GetTurnOffAdsRewardAmount(unsigned count, unsigned progress) const;
    static int GetTurnOffAdsMilestoneProgress();
    static int GetTurnOffAdsNumDaysVariant();
    static int GetTurnOffAdsDaysRemaining();

    // --- The turn-off-ads offer ---
    void SetAdShownAfterLastTurn(bool shown) { _adShownAfterLastTurn = shown; }
    bool GetAdShownAfterLastTurn() const { return _adShownAfterLastTurn; }
    // Nothing this system reads depends on it.
    void SetCanShowInviteFriendsPopup() {}
    bool CanShowTurnOffAdsPopup() const;
    void OnTurnOffAdsPopupShown();

    void OnLogoutEvent(LogoutEvent* event);
    void OnReloginEvent(ReloginEvent* event);
    void OnRecordLoaded(RecentlyJoinedFriendLoadedEvent* event);

    // Back to the state of a fresh process: configuration, counts and pending popups (tests).
    void Reset();

private:
    // A reward grant sent and not yet answered for good.
    struct Grant {
        int count = 0;
        int amount = 0;
        uint64_t owner = 0;
    };
    // Friends counted for one account and not granted yet: they are paid to that account alone.
    struct Counted {
        int joined = 0;
        bool armed = false;
        std::string lastFriendName;
        std::set<uint64_t> friends;
    };
    // An install check sent and not yet answered for sure.
    struct InstallCheck {
        std::string requestId;
        uint64_t inviterId = 0;
        std::string source;
        bool out = false;
    };

    InviteManager();
    static RecentlyJoinedFriendsData* Record();
    Counted& Mine();
    const Counted* MineIfAny() const;
    void OnGrantReply(YondelServerOp& op);
    static int PaidAmount(const YondelServerOp& op, int asked);
    void OnInstallCheckReply(YondelServerOp& op);
    void SendInstallCheck();
    void FinishInstallCheck(bool isNew);
    void ApplyNoAdsProgress(int count, int coins);
    static std::vector<std::pair<std::string, Grant>> StoredGrants();
    static void StoreGrants(const std::vector<std::pair<std::string, Grant>>& grants);
    static void RememberGrant(const std::string& requestId, const Grant& grant);
    static void ForgetGrant(const std::string& requestId);
    // Friends counted and not granted yet are kept on disk for every account, so that a friend counted
    // while a grant is out (or before the variants arrived) is not lost with the process; the player's
    // come back at his login when this process holds none.
    static std::string CountedPath();
    static std::map<uint64_t, Counted> StoredCounted();
    void StoreCounted() const;
    void LoadCounted();
    void StoreInstallCheck();
    void LoadPendingInstallCheck();

    std::array<int, kShareRewardVariants> _shareRewards{};
    std::map<uint64_t, Counted> _counted;
    int _milestoneSize = 0;
    int _fixedReward = 0;
    std::map<int, int> _varyingRewards;
    bool _adShownAfterLastTurn = false;
    std::string _pendingTitle;
    std::string _pendingMessage;
    std::string _pendingSource;
    std::string _pendingAdsOffMessage;
    int _pendingAmount = 0;
    // By request id.
    std::map<std::string, Grant> _grants;
    bool _grantOut = false;
    InstallCheck _check;
};
