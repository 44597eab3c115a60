/*
 * Tests invite rewards from a friend's install to the coins, the milestone progress and the days
 * without ads that follow. Experiment variants are set before LogInWithExperiments, which waits
 * for the stored record; writing to Record() is sound only after that. Friends then enter through
 * OnFriendInstalled or the command queue, CheckAndGrantReward asks the server for the grant and
 * GrantSettled waits for its end. Results are read from the balance, the record, the popups
 * captured in rewards and the server's request log. Derived fixtures add account switches, the
 * install check, large friend lists and the turn-off-ads screen.
 */
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "CommandManager.h"
#include "CreateGamePopup.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FBFriendMenuItem.h"
#include "FBInviteScene.h"
#include "FBInviteScreenController.h"
#include "FBUserList.h"
#include "FacebookImpl.h"
#include "GameSettings.h"
#include "GameStuffMenu.h"
#include "IncrementalFeatureManager.h"
#include "IncrementalFeatureState.h"
#include "InviteFriendsWithInviteIdsResultEvent.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "LogoutEvent.h"
#include "MFSView.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "NoAdsProgressBar.h"
#include "NoAdsScreen.h"
#include "NoAdsScreenController.h"
#include "RecentlyJoinedFriendsData.h"
#include "RevisionedSaver.h"
#include "Secrets.h"
#include "SocialPlugin.h"
#include "SuggestedPlayersMenu.h"
#include "Util.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/ui/PopupTypes.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "ui/Scale9Sprite.h"
#include "ui/Widget.h"

namespace gametest {
namespace {

// Seconds in a day, the unit of Now() and of the stored end of the period without ads.
constexpr int kInviteDay = 86400;

// What the reward popup was asked to show.
struct ShownReward {
    std::string title;
    std::string message;
    int coins = 0;
    bool turnOffAds = false;
    // Tells which programme paid: "turn_off_ads" for the milestone rewards, empty for the plain
    // share incentive.
    std::string source;
};

// Keeps friends and grants from leaking between tests, and records reward popups instead of
// showing them, so that a test can check their number, text and coins.
class InviteRewardsTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        // The manager is a singleton that outlives the test, so friends or a grant left by an
        // earlier test would otherwise be paid in this one.
        InviteManager::GetInstance()->Reset();
        InviteManager::GetLinks().showRewardPopup = [this](const std::string& title,
                                                           const std::string& message, int coins,
                                                           bool turnOffAds, const std::string& source) {
            rewards.push_back({title, message, coins, turnOffAds, source});
        };
    }
    void TearDown() override {
        // The popup callback holds this fixture's address. Fresh links remove it before the
        // fixture is destroyed, so a later reward cannot call into a dead object.
        InviteManager::GetLinks() = InviteManager::Links();
        InviteManager::GetInstance()->Reset();
        MainScreenFixture::TearDown();
        // Released after the base teardown, so the edition does not change while the screen is
        // still being taken down.
        edition.reset();
    }

    // The free edition with the turn-off-ads master variant (3: 90 days a milestone).
    void FreeEditionWithTurnOffAds(const std::string& milestoneMode = "0") {
        // Kept in a member because a local ScopedEnv would end with this method, before the login
        // that has to see the free edition.
        edition = std::make_unique<ScopedEnv>("CC_EDITION", "free");
        experiments.SetVariant("kd_turn_off_ads_master", "3");
        // The tests use "0" for the fixed reward a friend and "2" for the reward that varies by
        // position in the milestone.
        experiments.SetVariant("kd_turn_off_ads_milestone", milestoneMode);
    }
    void LogInWithExperiments() {
        LogIn();
        ASSERT_TRUE(AskForVariants());
        // The record is made empty with the feature state; the stored one is read or created after it,
        // and a change made before then would be overwritten by that read.
        ASSERT_TRUE(PumpUntil([] {
            const IncrementalFeatureState* state =
                IncrementalFeatureManager::GetInstance()->FindLocalFeatureState();
            // A revision above 0 shows that the server's state has taken the place of the empty
            // one. The null checks cover the time before there is a state or a record at all.
            return state != nullptr && state->GetRevision() > 0 && Record() != nullptr;
        }));
    }
    // Looked up at every call instead of being kept, because a login can put another state behind
    // it. It can be null until the feature state is there.
    static RecentlyJoinedFriendsData* Record() {
        return IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
    }
    // The friend installs the game on a new device through the player's invitation: his game names the
    // player in the player's queue and asks the server whether the device is new, the install the
    // server counts.
    void CountedInstall(const Account& friendAccount) {
        const std::string id = std::to_string(friendAccount.userId);
        // The friend writes into the player's queue under his own session. An empty result from
        // AppendAs is what the test takes for success.
        EXPECT_EQ(AppendAs(friendAccount, std::to_string(a.userId) + ":commandqueue",
                           "{\"Type\":\"recently_joined_friend\",\"friend_id\":" + id + "}\n"),
                  "");
        httplib::Client check("127.0.0.1", port);
        // The signature is made over the plain device name iPhone9,1, while the address below
        // carries it encoded as iPhone9%2C1.
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        // The friend's session makes it his install, and the device id built from his user id
        // differs from friend to friend. Two friends with one device would count as a single new
        // install.
        const auto checked = check.Post(("/mobile_controller/check_is_new_install_by_invite?app_name=vellorymobile"
                                         "&device_id=iPhone9%2C1&signature=" +
                                         signature + "&sku=paid&v=1&session_id=" + friendAccount.session)
                                            .c_str(),
                                        "{\"udid\":\"device-of-" + id + "\"}", "application/json");
        // A failed connection leaves checked empty, so it is tested before the body is read. The
        // install counts only if the server calls the device new.
        EXPECT_TRUE(checked && checked->body.find("\"is_new_device\":true") != std::string::npos);
    }
    // A friend the player invited installs the game and tells him through his command queue.
    Account FriendInstalls(const std::string& email, const std::string& name) {
        Account friendAccount = MakeAccount(email);
        // The install is counted before the message goes out. When the player's game reads the
        // message and asks for its coins, the server already has the install to pay for.
        CountedInstall(friendAccount);
        EXPECT_EQ(
            AppendAs(friendAccount, std::to_string(a.userId) + ":commandqueue",
                     "{\"Type\":\"friend_installed\",\"friend_id\":" + std::to_string(friendAccount.userId) +
                         ",\"Reward\":" + std::to_string(friendAccount.userId) + ",\"UserName\":\"" + name +
                         "\"}\n"),
            "");
        return friendAccount;
    }
    void RefreshQueue() { CommandManager::GetInstance()->RefreshQueue(nullptr); }
    // This is true at once if no grant was ever sent. A test that needs proof of a grant therefore
    // also checks the coins or the requests the server received.
    bool GrantSettled() {
        return PumpUntil([] { return !InviteManager::GetInstance()->IsGrantPending(); });
    }
    int Coins() const { return CurrencyManager::GetInstance()->getCoinCount(); }
    // The time comes from YondelServer, so that end times set by a test are measured on the clock
    // the game uses.
    static int Now() { return YondelServer::GetNow(); }

    std::vector<ShownReward> rewards;
    std::unique_ptr<ScopedEnv> edition;
};

// --- Milestones: fixed and varying rewards, completed milestones and days without ads ---

struct MilestoneCase {
    const char* name;
    bool varying;
    // Friends already counted towards the current milestone before the test, from 0 up to a full
    // 3.
    int progress;
    int endInDays;  // 0: no period running
    int joined;
    int coins;
    // A value of 3 means that the milestone has just been completed: the progress stays full until
    // the next friend starts again at 1.
    int progressAfter;
    int endAfterDays;  // from now, or -1: unchanged
};

class InviteMilestoneTest : public InviteRewardsTest, public ::testing::WithParamInterface<MilestoneCase> {};

TEST_P(InviteMilestoneTest, JoinedFriendsPayTheirCoinsOnceAndFillTheMilestone) {
    const MilestoneCase& c = GetParam();
    FreeEditionWithTurnOffAds(c.varying ? "2" : "0");
    LogInWithExperiments();
    InviteManager* invites = InviteManager::GetInstance();
    // The served configuration, which the server pays by: three friends a milestone, 10 coins a friend
    // fixed, or 5, 10 and 20 by position.
    ASSERT_EQ(invites->GetTurnOffAdsNumMilestones(), 3);
    ASSERT_EQ(invites->GetTurnOffAdsMilestoneFixedReward(), 10);
    // Positions 0 and 1 give 5 * 1 = 5 and 5 * 2 = 10. The last position breaks the formula with
    // 20 instead of 15.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(invites->GetTurnOffAdsMilestoneVaryingReward(i), i == 2 ? 20 : 5 * (i + 1));
    // Taken before the grant and compared with the new end to the second, so the test needs Now()
    // to give the same value when the grant is booked.
    const int start = Now();
    Record()->SetNumOfInvitedFriendsJoinedProgress(c.progress);
    // An end of 0 stands for no running period, so zero days must not become the current time.
    Record()->SetTimeWhenNoAdsEnd(c.endInDays == 0 ? 0 : start + c.endInDays * kInviteDay);
    const int endBefore = Record()->GetTimeWhenNoAdsEnd();
    const int coinsBefore = Coins();
    // The friends are gathered first and paid by the one grant below. Each of them needs both
    // halves: the install counted on the server and the call that tells the manager.
    for (int i = 0; i < c.joined; ++i) {
        const Account joined = MakeAccount("joined" + std::to_string(i) + "@example.test");
        CountedInstall(joined);
        invites->OnFriendInstalled(joined.userId, "friend" + std::to_string(i));
    }
    invites->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());

    EXPECT_EQ(Coins() - coinsBefore, c.coins);
    EXPECT_EQ(Record()->GetNumOfInvitedFriendsJoinedProgress(), c.progressAfter);
    // With -1 the old end has to stay as it was. Otherwise the expected end is counted from the
    // start of the test, also where a period was already running.
    const int expectedEnd = c.endAfterDays < 0 ? endBefore : start + c.endAfterDays * kInviteDay;
    EXPECT_EQ(Record()->GetTimeWhenNoAdsEnd(), expectedEnd);
    // Paid friends leave the waiting list. If they stayed, the second call below would pay them
    // again.
    EXPECT_EQ(invites->GetJoinedCount(), 0);
    // Nothing more goes out: every friend was paid once.
    invites->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    EXPECT_EQ(Coins() - coinsBefore, c.coins);
}

// Two fixed friends bring 2 * 10 = 20 coins and no days. In the varying case the friend at the
// third position brings 20 and the next one, at the first position again, 5, together 25, with
// progress 1. A full progress of 3 counts as 0, so one more friend makes it 1. New days are added
// to a running period: 10 + 90 = 100. Without a period they count from now, which gives 90.
INSTANTIATE_TEST_SUITE_P(
    Milestones, InviteMilestoneTest,
    ::testing::Values(MilestoneCase{"FixedTwoFriends", false, 0, 0, 2, 20, 2, -1},
                      MilestoneCase{"FixedThreeFriendsCompleteOne", false, 0, 0, 3, 20, 3, 90},
                      MilestoneCase{"FixedFourFriendsStartTheNext", false, 0, 0, 4, 30, 1, 90},
                      MilestoneCase{"VaryingTwoFriendsFromTheThird", true, 2, 0, 2, 25, 1, 90},
                      MilestoneCase{"FullProgressCountsAsEmpty", false, 3, 0, 1, 10, 1, -1},
                      MilestoneCase{"RunningPeriodIsExtended", false, 2, 10, 1, 10, 3, 100}),
    [](const ::testing::TestParamInfo<MilestoneCase>& info) { return std::string(info.param.name); });

// --- A grant whose reply goes astray is paid once ---

struct GrantFault {
    const char* name;
    gameserver::FaultKind kind;
    // Calls RestartWithExperiments between the fault and the second try, so that the grant has to
    // be recognised after a restart as well.
    bool restart;
};

class InviteGrantFaultTest : public InviteRewardsTest, public ::testing::WithParamInterface<GrantFault> {};

TEST_P(InviteGrantFaultTest, TheFriendIsPaidOnceAndTheBalanceIsTheServers) {
    experiments.SetVariant("native_share_incentive", "2");
    LogInWithExperiments();
    const int before = Coins();
    // The fault is set before the friend's message is read, because reading the queue is what
    // sends the grant.
    server->GetFaults().Add({GetParam().kind, 0, nullptr, "mobile_controller/reward"});
    FriendInstalls("player2@example.test", "player2");
    RefreshQueue();
    // Waits for the request to arrive and not for the grant to settle: with a lost reply the grant
    // stays pending. The frames after it give the game time to notice the failure.
    ASSERT_TRUE(PumpUntil([this] { return Received("/mobile_controller/reward") >= 1; }));
    PumpFrames(30);
    if (GetParam().restart) RestartWithExperiments();
    // The next refresh sends the unanswered grant again under its request id.
    InviteManager::GetInstance()->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    // The repeated call has to find nothing to pay. It would show a friend who was left on the
    // list after his grant was answered.
    InviteManager::GetInstance()->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());

    // One friend is worth 10 coins at share variant 2. The sum is the same whether the server paid
    // at the first request or only at the repeated one.
    EXPECT_EQ(Coins(), before + 10);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].coins, 10);
    EXPECT_NE(rewards[0].message.find("player2"), std::string::npos) << rewards[0].message;
    // The grant is kept in the settings until it is answered. If it stayed there after the
    // payment, it could be sent once more later.
    EXPECT_TRUE(GameSettings::GetPendingInviteGrant().empty());
}

// Where the fault carries the call out, the coins are already booked and the repeat must only
// fetch the answer. Where it does not, the repeat is the first payment. The game cannot tell the
// two apart, so both have to end with the same balance and one popup.
INSTANTIATE_TEST_SUITE_P(
    Faults, InviteGrantFaultTest,
    ::testing::Values(
        GrantFault{"CarriedOutReplyDropped", gameserver::FaultKind::CarryOutThenDropReply, false},
        GrantFault{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError, false},
        GrantFault{"Truncated", gameserver::FaultKind::TruncateBody, false},
        GrantFault{"ServerError", gameserver::FaultKind::ServerError, false},
        GrantFault{"NotCarriedOutReplyDropped", gameserver::FaultKind::DropReply, false},
        GrantFault{"CarriedOutThenServerRestarts", gameserver::FaultKind::CarryOutThenDropReply, true}),
    [](const ::testing::TestParamInfo<GrantFault>& info) { return std::string(info.param.name); });

// --- The player is told what the server paid ---

struct OverAskCase {
    const char* name;
    // Chooses between the milestone rewards of the free edition and the plain share incentive.
    bool turnOffAds;
    // What one counted install is worth at the served incentive: paid, shown and announced.
    int coins;
    const char* source;
};

class InviteOverAskTest : public InviteRewardsTest, public ::testing::WithParamInterface<OverAskCase> {};

// The game's own figures ask 40 coins for one friend, more than the served incentive: the server pays
// what the install is worth, and the popup announces those coins, not the ones asked for.
TEST_P(InviteOverAskTest, ThePopupShowsTheCoinsPaidNotTheCoinsAsked) {
    if (GetParam().turnOffAds) {
        FreeEditionWithTurnOffAds();
    } else {
        experiments.SetVariant("native_share_incentive", "2");
    }
    LogInWithExperiments();
    InviteManager* invites = InviteManager::GetInstance();
    // Both figures are changed in the game alone and after the login, so the server still pays by
    // its own configuration. Changing both lets one test body serve either programme.
    invites->UpdateVariantToRewardMap(2, 40);
    invites->SetTurnOffAdsMilestoneFixedReward(40);
    const int before = Coins();
    FriendInstalls("player2@example.test", "player2");
    RefreshQueue();
    ASSERT_TRUE(PumpUntil([this] { return Received("/mobile_controller/reward") >= 1; }));
    ASSERT_TRUE(GrantSettled());
    bool askedForty = false;
    // Proves that the game really asked for 40. If it had asked for the right amount from the
    // start, the checks below would pass without testing anything.
    for (const gameserver::Received& call : server->GetReceived())
        askedForty |= call.target.find("/mobile_controller/reward") != std::string::npos &&
                      call.target.find("coin_amount=40") != std::string::npos;
    EXPECT_TRUE(askedForty);

    EXPECT_EQ(Coins(), before + GetParam().coins);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].coins, GetParam().coins);
    EXPECT_NE(rewards[0].message.find(std::to_string(GetParam().coins)), std::string::npos)
        << rewards[0].message;
    // The popup must not name the amount asked for. The search for "40" works because neither the
    // paid amounts, 10 and 20, nor the name player2 contain it.
    EXPECT_EQ(rewards[0].message.find("40"), std::string::npos) << rewards[0].message;
    EXPECT_EQ(rewards[0].source, GetParam().source);
}

// The share incentive pays 10 for the friend. With turn-off-ads the server goes up to 20 for one
// friend, so an ask of 40 brings 20.
INSTANTIATE_TEST_SUITE_P(
    Incentives, InviteOverAskTest,
    ::testing::Values(OverAskCase{"ShareVariantTwo", false, 10, ""},
                      OverAskCase{"TurnOffAdsAtMostTwentyAFriend", true, 20, "turn_off_ads"}),
    [](const ::testing::TestParamInfo<OverAskCase>& info) { return std::string(info.param.name); });

TEST_F(InviteRewardsTest, ARecordReadWhileTheGrantIsOutKeepsItsFriendsAndItsAnnouncement) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    Record()->SetNumOfInvitedFriendsJoinedProgress(1);
    const int before = Coins();
    const Account joined = MakeAccount("joined@example.test");
    CountedInstall(joined);
    InviteManager::GetInstance()->OnFriendInstalled(joined.userId, "friend");
    InviteManager::GetInstance()->CheckAndGrantReward();
    // The grant must still be out at this point, or the record would be read after the payment and
    // the test would miss the overlap it is about.
    ASSERT_TRUE(InviteManager::GetInstance()->IsGrantPending());
    rapidjson::Document stored;
    stored.Parse("{\"NumOfInvitedFriendsJoinedProgress\":1,\"TimeWhenNoAdsEnd\":0}");
    // Plays a read that finishes between the question and its answer and brings the figures from
    // before the grant.
    Record()->ReadFromObject(stored);
    ASSERT_TRUE(GrantSettled());

    EXPECT_EQ(Coins(), before + 10);
    // The friend is added to the progress that was read, 1 + 1 = 2, so the read does not wipe him
    // out.
    EXPECT_EQ(Record()->GetNumOfInvitedFriendsJoinedProgress(), 2);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].coins, 10);
    EXPECT_EQ(rewards[0].source, "turn_off_ads");
}

TEST_F(InviteRewardsTest, AnAmountTheServerRefusesKeepsTheFriendsCountedWithoutOverflow) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    InviteManager* invites = InviteManager::GetInstance();
    // The largest 32-bit int as the reward for one friend, so that the sum for more than one no
    // longer fits.
    invites->SetTurnOffAdsMilestoneFixedReward(2147483647);
    // With five friends to a milestone the three below stay short of it, so no completed milestone
    // mixes into the amount.
    invites->SetTurnOffAdsNumMilestones(5);
    for (int i = 0; i < 3; ++i) invites->OnFriendInstalled(500 + i, "f");
    // 3 * 2147483647 does not fit into an int. The amount has to stop at the largest value instead
    // of wrapping to a wrong or negative one.
    EXPECT_EQ(invites->GetTurnOffAdsRewardAmount(3, 0), 2147483647);
    const int before = Coins();
    invites->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    EXPECT_EQ(Coins(), before);
    // A refused grant pays nothing and changes nothing: the three friends stay counted for a later
    // try and the progress remains 0.
    EXPECT_EQ(invites->GetJoinedCount(), 3);
    EXPECT_EQ(Record()->GetNumOfInvitedFriendsJoinedProgress(), 0);
}

TEST_F(InviteRewardsTest, TenThousandInstallsOfOneFriendAreOneFriendInOneGrant) {
    experiments.SetVariant("native_share_incentive", "2");
    LogInWithExperiments();
    const int before = Coins();
    const Account friendAccount = MakeAccount("player2@example.test");
    CountedInstall(friendAccount);
    // The same user id is counted again and again, so the friends have to be kept by id. A plain
    // counter would ask for 10000 rewards.
    for (int i = 0; i < 10000; ++i) InviteManager::GetInstance()->OnFriendInstalled(friendAccount.userId, "player2");
    // Clears the log so that the single request expected below is the one sent by the next line.
    server->ClearReceived();
    InviteManager::GetInstance()->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    EXPECT_EQ(Received("/mobile_controller/reward"), 1);
    EXPECT_EQ(Coins(), before + 10);
}

// --- Friends and milestones stay with the account that counted them ---

class InviteAccountSwitchTest : public InviteRewardsTest {
protected:
    // The player logs out, the next one logs in through the login sequence, and his experiments load.
    void SwitchTo(const Account& next) {
        // The logout is announced before the next account is stored, so that the manager can put
        // away what belongs to the old player while he is still the current one.
        LogoutEvent logout;
        EventManager::GetInstance()->FireEvent(&logout);
        StoreAccount(next);
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        // Waits for everything that can still move the balance or the record after a login: the
        // feature state, the variants, the command queue, currency calls and stores waiting for a
        // retry. A late answer would otherwise change the figures between two readings of a test.
        ASSERT_TRUE(PumpUntil([] {
            const IncrementalFeatureState* state =
                IncrementalFeatureManager::GetInstance()->FindLocalFeatureState();
            // The login's own call for the variants sets them to 0 until its answer: a grant asked
            // before then would be worked out without the experiments.
            return state != nullptr && state->GetRevision() > 0 && Record() != nullptr &&
                   ExperimentManager::getInstance()->IsExperimentsLoaded() &&
                   !ExperimentManager::getInstance()->IsRequestOutstanding() &&
                   CommandManager::GetInstance()->IsLoadedOnce() &&
                   !CurrencyManager::GetInstance()->HasCallsOut() && !RevisionedSaver::AnyRetryWaiting();
        }));
        // The login may send a grant of its own, for friends still waiting from an earlier
        // session. It has to end before the test asks for another.
        ASSERT_TRUE(GrantSettled());
    }
};

// A's friend is counted before A's grant can go; A logs out and C logs in: C is paid nothing and shown
// nothing, and A is paid at his next login.
TEST_F(InviteAccountSwitchTest, AFriendCountedForOnePlayerIsPaidToHimAloneAtHisNextLogin) {
    experiments.SetVariant("native_share_incentive", "2");
    LogInWithExperiments();
    const int before = Coins();
    const Account joined = MakeAccount("player2@example.test");
    CountedInstall(joined);
    // The friend is only counted here. CheckAndGrantReward is left out on purpose, so that he is
    // still waiting when the account changes.
    InviteManager::GetInstance()->OnFriendInstalled(joined.userId, "player2");
    const Account other = MakeAccount("other@example.test");
    SwitchTo(other);
    // Asks for the grant under the other account. A friend kept without his owner would be paid
    // here, to the wrong player.
    InviteManager::GetInstance()->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(rewards.empty());
    SwitchTo(a);
    InviteManager::GetInstance()->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    EXPECT_EQ(Coins(), before + 10);
    // One popup over the whole test: none while the other player was logged in and one after the
    // return.
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].coins, 10);
}

// The third friend completes the milestone and is paid; the store of the record that says so fails,
// and the player logs out while it waits to go again: at his next login the milestone is his.
TEST_F(InviteAccountSwitchTest, AMilestonePaidJustBeforeALogoutIsHeldAtTheNextLogin) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    InviteManager* invites = InviteManager::GetInstance();
    invites->SetTurnOffAdsNumMilestones(3);
    invites->SetTurnOffAdsMilestoneFixedReward(50);
    // Two of three friends are in, so the one who joins below completes the milestone.
    Record()->SetNumOfInvitedFriendsJoinedProgress(2);
    // The store caused by the line above has to be through before the fault is set, or the fault
    // would hit this store and not the one that follows the grant.
    ASSERT_TRUE(PumpUntil([] { return !RevisionedSaver::AnyRetryWaiting(); }));
    PumpFrames(30);
    const int start = Now();
    server->GetFaults().Add({gameserver::FaultKind::ServerError, 0, nullptr, "mobile_controller/blob/cas"},
                            1);
    const Account joined = MakeAccount("joined@example.test");
    CountedInstall(joined);
    invites->OnFriendInstalled(joined.userId, "friend");
    invites->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    ASSERT_EQ(Record()->GetNumOfInvitedFriendsJoinedProgress(), 3);
    // The logout has to fall into the time between the failed store and its next try, so the test
    // goes on only when a retry is really waiting.
    ASSERT_TRUE(PumpUntil([] { return RevisionedSaver::AnyRetryWaiting(); }));
    // The same player logs in again. His record is read from the server, where the last store had
    // failed.
    SwitchTo(a);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Record()->GetNumOfInvitedFriendsJoinedProgress(), 3);
    // The new period counts from the grant: 90 days after start, with no earlier period to add to.
    EXPECT_EQ(Record()->GetTimeWhenNoAdsEnd(), start + 90 * kInviteDay);
    // The game's copy alone proves little, so the server's record is checked as well: the store
    // that failed must have arrived there in the end.
    const std::string stored = ServerRecord(std::to_string(a.userId) + ":incfeature");
    // The record's data is JSON text inside the blob's JSON: its quotes are escaped.
    EXPECT_NE(stored.find("NumOfInvitedFriendsJoinedProgress\\\":3"), std::string::npos) << stored;
}

TEST_F(InviteRewardsTest, AShareRewardOfZeroShowsNoShareAnnouncementAndGrantsZero) {
    experiments.SetVariant("native_share_incentive", "6");
    LogInWithExperiments();
    EXPECT_EQ(InviteManager::GetInstance()->GetRewardValue(), 0);
    // Called directly, the announcement still has to stay away: a popup that promises 0 coins
    // would make no sense.
    InviteManager::GetInstance()->ShowShareRewardPopup();
    EXPECT_TRUE(rewards.empty());
    server->ClearReceived();
    InviteManager::GetInstance()->OnFriendInstalled(11, "zero");
    InviteManager::GetInstance()->CheckAndGrantReward();
    ASSERT_TRUE(GrantSettled());
    // The grant goes out even though it is worth nothing, which takes the friend off the waiting
    // list in the usual way. No popup follows it.
    EXPECT_EQ(Received("/mobile_controller/reward"), 1);
    EXPECT_TRUE(rewards.empty());
}

// --- The invited player's device tells the inviter once ---

struct CheckFault {
    const char* name;
    gameserver::FaultKind kind;
    // The call was not carried out: its answer comes at the next login.
    bool askedAgainAtLogin;
};

class InviteInstallCheckTest : public InviteRewardsTest, public ::testing::WithParamInterface<CheckFault> {
protected:
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        // The search goes on one character after each match. An empty queue gives 0.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

TEST_P(InviteInstallCheckTest, TheInviterHearsOfTheInstallOnce) {
    LogInWithExperiments();
    const Account inviter = MakeOpponent("inviter@example.test");
    // Set before the invitation is processed, because that call sends the check at once.
    server->GetFaults().Add(
        {GetParam().kind, 0, nullptr, "mobile_controller/check_is_new_install_by_invite"});
    // Here the test player is the invited one: he names the inviter, and his game asks the server
    // whether the device is new.
    SuggestedPlayersMenu::ProcessInvitedPlayer(inviter.userId, "native_share");
    ASSERT_TRUE(
        PumpUntil([this] { return Received("/mobile_controller/check_is_new_install_by_invite") >= 1; }));
    PumpFrames(30);
    if (GetParam().askedAgainAtLogin) {
        // After a plain server error the check stays in the settings and the inviter has heard
        // nothing, so nothing can be announced twice by the repeat below.
        EXPECT_FALSE(GameSettings::GetPendingInviteCheck().empty()) << "kept for the next login";
        EXPECT_EQ(Count(QueueOf(inviter.userId), "friend_installed"), 0);
    }
    // The next login asks again, with the same request id.
    InviteManager::GetInstance()->ResumePendingInstallCheck();
    // Both conditions are needed: the check is answered first, and only then do the commands for
    // the inviter go out. Reading his queue in between would find it empty.
    ASSERT_TRUE(PumpUntil([] {
        return GameSettings::GetPendingInviteCheck().empty() &&
               CommandManager::GetInstance()->GetUndeliveredCommands() == 0;
    }));
    // A further resume and a second run of the same invitation must add nothing: the check is
    // settled and the device is no longer new.
    InviteManager::GetInstance()->ResumePendingInstallCheck();
    SuggestedPlayersMenu::ProcessInvitedPlayer(inviter.userId, "native_share");
    PumpFrames(30);

    const std::string queue = QueueOf(inviter.userId);
    EXPECT_EQ(Count(queue, "\"friend_installed\""), 1) << queue;
    EXPECT_EQ(Count(queue, "\"recently_joined_friend\""), 1) << queue;
    EXPECT_NE(queue.find("\"UserName\":"), std::string::npos) << queue;
    ASSERT_NE(Record(), nullptr);
    // The invited player's own record lists the inviter as a friend as well. The friends are kept
    // by user id, so the second run cannot list him twice.
    EXPECT_EQ(Record()->GetFriends().count(inviter.userId), 1u);
}

// ServerError is the case that also looks at the state between the two tries. The others check
// only the end, which has to be the same for each fault: one message of each kind.
INSTANTIATE_TEST_SUITE_P(
    Faults, InviteInstallCheckTest,
    ::testing::Values(CheckFault{"Answered", gameserver::FaultKind::Delay, false},
                      CheckFault{"CarriedOutReplyDropped", gameserver::FaultKind::CarryOutThenDropReply,
                                 false},
                      CheckFault{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError, false},
                      CheckFault{"ServerError", gameserver::FaultKind::ServerError, true},
                      CheckFault{"NotCarriedOutReplyDropped", gameserver::FaultKind::DropReply, false}),
    [](const ::testing::TestParamInfo<CheckFault>& info) { return std::string(info.param.name); });

TEST_F(InviteRewardsTest, ADeviceIsANewInstallOnlyAtItsFirstCheck) {
    LogInWithExperiments();
    const Account inviter = MakeOpponent("first@example.test");
    InviteManager::GetInstance()->SendInstalledCommandToInviter(inviter.userId, "native_share");
    // The first check must be answered before the second is sent, so that it is clear which of
    // them the server saw first.
    ASSERT_TRUE(PumpUntil([] { return GameSettings::GetPendingInviteCheck().empty(); }));
    const Account other = MakeOpponent("second@example.test");
    // The same device names a second inviter. The server already knows the device, so this one
    // must not be told of an install.
    InviteManager::GetInstance()->SendInstalledCommandToInviter(other.userId, "native_share");
    ASSERT_TRUE(PumpUntil([] { return GameSettings::GetPendingInviteCheck().empty(); }));
    // The answer to the check and the delivery of the command are separate calls. The queues are
    // read only after the commands have arrived.
    ASSERT_TRUE(PumpUntil([] { return CommandManager::GetInstance()->GetUndeliveredCommands() == 0; }));
    EXPECT_NE(QueueOf(inviter.userId).find("friend_installed"), std::string::npos);
    EXPECT_EQ(QueueOf(other.userId).find("friend_installed"), std::string::npos);
}

// --- The record as stored ---

TEST_F(InviteRewardsTest, AStoredRecordKeepsOnlyWholeUserIdsAndNonNegativeFigures) {
    LogInWithExperiments();
    rapidjson::Document stored;
    // Dropped are ids that are text, negative, fractional or 2^64, which is one more than 64 bits
    // can hold, as well as the entry without an id and the bare 7. User 79 has no inviter_type and
    // gets 1. The progress of -5 becomes 0, and the end, 2^40, does not fit into 32 bits.
    stored.Parse(
        "{\"RecentlyJoinedFriends\":[{\"userid\":\"12\"},{\"userid\":-1},{\"userid\":18446744073709551616},"
        "{\"userid\":1.5},{\"userid\":79},{\"userid\":78,\"inviter_type\":2},{\"inviter_type\":2},7,"
        "{\"userid\":77,\"inviter_type\":1}],"
        "\"NumOfInvitedFriendsJoinedProgress\":-5,\"TimeWhenNoAdsEnd\":1099511627776}");
    ASSERT_FALSE(stored.HasParseError());
    ASSERT_TRUE(Record()->ReadFromObject(stored));
    // The friends are kept sorted by user id, so they come back as 77, 78, 79 although the text
    // lists 79 first.
    EXPECT_EQ(Record()->GetFriends(), (std::map<uint64_t, int>{{77, 1}, {78, 2}, {79, 1}}));
    EXPECT_EQ(Record()->GetNumOfInvitedFriendsJoinedProgress(), 0);
    EXPECT_EQ(Record()->GetTimeWhenNoAdsEnd(), 0);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    // WriteToJSON writes only the members, so the caller has to open and close the object around
    // it.
    writer.StartObject();
    Record()->WriteToJSON(writer);
    writer.EndObject();
    // The text is compared whole. It fixes the order of the members and shows that the dropped
    // entries do not return and that zeros are written out.
    EXPECT_EQ(
        std::string(text.GetString()),
        "{\"RecentlyJoinedFriends\":[{\"userid\":77,\"inviter_type\":1},{\"userid\":78,\"inviter_type\":2},"
        "{\"userid\":79,\"inviter_type\":1}],\"NumOfInvitedFriendsJoinedProgress\":0,\"TimeWhenNoAdsEnd\":"
        "0}");
}

TEST_F(InviteRewardsTest, AStoredEndBeyondThirtyTwoBitsKeepsTheRunningPeriod) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    const int end = Now() + 10 * kInviteDay;
    Record()->SetTimeWhenNoAdsEnd(end);
    rapidjson::Document stored;
    stored.Parse("{\"NumOfInvitedFriendsJoinedProgress\":1,\"TimeWhenNoAdsEnd\":1099511627776}");
    ASSERT_TRUE(Record()->ReadFromObject(stored));
    // The unreadable end is ignored and not stored as 0 or cut to 32 bits, so the ten days already
    // running are kept.
    EXPECT_EQ(Record()->GetTimeWhenNoAdsEnd(), end);
    EXPECT_EQ(InviteManager::GetTurnOffAdsDaysRemaining(), 10);
}

// A stored record of many friends, each read the way the feature blob's read hands it over: every
// friend's user record is asked for once and every friend gets a row, so ten times the friends cost ten
// times the reads and rows, and writing it back keeps every friend.
class InviteManyFriendsTest : public InviteRewardsTest {
protected:
    // What one read of the record cost and brought: requests for the friends' user records, rows
    // in the menu, the users in those rows and the friends written back.
    struct Work {
        int userReads = 0;
        size_t rows = 0;
        std::set<uint64_t> listed;
        size_t written = 0;
    };
    Work ReadFriends(uint64_t first, int count) {
        std::string list;
        // An entry such as ,{"userid":5000000,"inviter_type":1} takes 36 characters, so 40 for
        // each friend spares the text from growing step by step.
        list.reserve(static_cast<size_t>(count) * 40);
        for (int i = 0; i < count; ++i) {
            // The inviter types alternate between 1 and 2, so both kinds go through the same read.
            list += (i == 0 ? "{\"userid\":" : ",{\"userid\":") + std::to_string(first + i) +
                    ",\"inviter_type\":" + (i % 2 == 0 ? "1" : "2") + "}";
        }
        rapidjson::Document stored;
        stored.Parse(("{\"RecentlyJoinedFriends\":[" + list + "]}").c_str());
        EXPECT_FALSE(stored.HasParseError());
        server->ClearReceived();
        EXPECT_TRUE(Record()->ReadFromObject(stored));
        // The user records are requested because of the read, so the log is complete only when the
        // traffic has come to rest.
        EXPECT_TRUE(AwaitIdle());
        Work work;
        for (const auto& call : server->GetReceived()) {
            const size_t key = call.target.find("key=");
            // Calls that are not for blobs, or have no key, are left out here. Without this check
            // the offset key + 4 would point to a meaningless place.
            if (call.target.find("blob/") == std::string::npos || key == std::string::npos) continue;
            // The number stops at the first character that is not a digit, the % of the encoded
            // colon, which leaves the user id in front of it.
            const uint64_t owner = std::strtoull(call.target.c_str() + key + 4, nullptr, 10);
            const bool userRecord =
                call.target.compare(call.target.find_first_not_of("0123456789", key + 4), 7, "%3Auser") == 0;
            // The range keeps the player's own user record and those of friends from an earlier
            // read out of the count.
            work.userReads += userRecord && owner >= first && owner < first + static_cast<uint64_t>(count);
        }
        SuggestedPlayersMenu* menu = Main()->getSuggestedPlayers();
        // Rows are counted apart from the set of users because a set hides duplicates: a friend
        // with two rows would show only in this number.
        work.rows = menu->GetRows().size();
        for (const auto& [tag, row] : menu->GetRows()) work.listed.insert(row->userId);
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        writer.StartObject();
        Record()->WriteToJSON(writer);
        writer.EndObject();
        // The written text is parsed again and its entries are counted, so the number covers what
        // would really be stored.
        rapidjson::Document written;
        written.Parse(text.GetString());
        work.written = written["RecentlyJoinedFriends"].GetArray().Size();
        return work;
    }
    static std::set<uint64_t> Range(uint64_t first, int count) {
        std::set<uint64_t> ids;
        for (int i = 0; i < count; ++i) ids.insert(first + static_cast<uint64_t>(i));
        return ids;
    }
};

TEST_F(InviteManyFriendsTest, TenTimesTheFriendsCostTenTimesTheReadsAndRows) {
    LogInWithExperiments();
    const Work hundred = ReadFriends(5'000'000, 100);
    EXPECT_EQ(hundred.written, 100u);
    EXPECT_EQ(hundred.userReads, 100);
    EXPECT_EQ(hundred.listed, Range(5'000'000, 100));

    // The ids do not overlap with the first hundred, so this read adds new friends and replaces
    // none.
    const Work thousand = ReadFriends(6'000'000, 1000);
    EXPECT_EQ(thousand.written, 1100u) << "reading adds to the friends held";
    // One request for each new friend. If friends were asked for again with every row added, the
    // number would grow much faster than the list.
    EXPECT_EQ(thousand.userReads, 1000);
    // Compared with the first count and not with a fixed number, so only the growth matters: one
    // row for each new friend.
    EXPECT_EQ(thousand.rows, hundred.rows + 1000);
    std::set<uint64_t> both = Range(5'000'000, 100);
    both.merge(Range(6'000'000, 1000));
    EXPECT_EQ(thousand.listed, both);
}

// --- Days left and the offer ---

struct DaysCase {
    const char* name;
    // A negative value puts the end into the past.
    int endFromNow;  // seconds; 0 with none
    int days;
};

class InviteDaysTest : public InviteRewardsTest, public ::testing::WithParamInterface<DaysCase> {};

TEST_P(InviteDaysTest, DaysLeftAreWholeDaysRoundedUp) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    Record()->SetTimeWhenNoAdsEnd(GetParam().endFromNow == 0 ? 0 : Now() + GetParam().endFromNow);
    // A started day counts as a whole one: 36 hours are one and a half days and give 2, and a
    // single second gives 1. An end that has passed gives 0, not a negative number.
    EXPECT_EQ(InviteManager::GetTurnOffAdsDaysRemaining(), GetParam().days);
}

INSTANTIATE_TEST_SUITE_P(Days, InviteDaysTest,
                         ::testing::Values(DaysCase{"ThirtySixHours", 36 * 3600, 2}, DaysCase{"None", 0, 0},
                                           DaysCase{"OneSecond", 1, 1}, DaysCase{"EndedAnHourAgo", -3600, 0}),
                         [](const ::testing::TestParamInfo<DaysCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(InviteRewardsTest, ReadingAnEndedPeriodEndsItAndEmptiesAFullMilestone) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    InviteManager::GetInstance()->SetTurnOffAdsNumMilestones(3);
    rapidjson::Document stored;
    // The period ended five seconds ago and the milestone that earned it is still full with 3 of
    // 3.
    stored.Parse(
        ("{\"NumOfInvitedFriendsJoinedProgress\":3,\"TimeWhenNoAdsEnd\":" + std::to_string(Now() - 5) + "}")
            .c_str());
    Record()->ReadFromObject(stored);
    EXPECT_EQ(Record()->GetTimeWhenNoAdsEnd(), 0);
    // The full milestone ends together with its period, so the next friends start a new one from
    // 0.
    EXPECT_EQ(Record()->GetNumOfInvitedFriendsJoinedProgress(), 0);
    EXPECT_EQ(InviteManager::GetTurnOffAdsDaysRemaining(), 0);
}

// One state of the game, and whether the popup for turning off ads may be offered in it.
struct OfferCase {
    const char* name;
    bool free;
    int shown;
    int lastDaysAgo;
    bool adAfterLastTurn;
    int daysLeft;
    bool offered;
};

class InviteOfferTest : public InviteRewardsTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(InviteOfferTest, TheOfferFollowsItsShowingsTheAdAndTheDaysLeft) {
    const OfferCase& c = GetParam();
    // The paid edition gets the same master variant, so a refusal there comes from the edition and
    // not from an experiment that is off.
    if (c.free) {
        FreeEditionWithTurnOffAds();
    } else {
        experiments.SetVariant("kd_turn_off_ads_master", "3");
    }
    LogInWithExperiments();
    GameSettings::SetNumTimesTurnOffAdsPopupShown(c.shown);
    // The extra second puts the last showing safely past the full number of days, so a case does
    // not sit exactly on the border.
    GameSettings::SetLastTimeTurnOffAdsPopupShown(Now() - c.lastDaysAgo * kInviteDay - 1);
    InviteManager::GetInstance()->SetAdShownAfterLastTurn(c.adAfterLastTurn);
    Record()->SetTimeWhenNoAdsEnd(c.daysLeft == 0 ? 0 : Now() + c.daysLeft * kInviteDay);
    EXPECT_EQ(InviteManager::GetInstance()->CanShowTurnOffAdsPopup(), c.offered);
}

// After one showing an ad decides: offered with it, refused without it. After two showings an ad
// no longer helps, but a period that is running out does: with 10 days left and the last showing
// 15 days ago the offer comes, with 20 days left or only 10 days since the last showing it does
// not. The exact borders in between are not fixed by these cases.
INSTANTIATE_TEST_SUITE_P(
    Offer, InviteOfferTest,
    ::testing::Values(OfferCase{"ShownOnceTwoDaysAgoAfterAnAd", true, 1, 2, true, 0, true},
                      OfferCase{"ShownOnceWithoutAnAd", true, 1, 2, false, 0, false},
                      OfferCase{"ShownTwiceAfterAnAd", true, 2, 2, true, 0, false},
                      OfferCase{"ShownTwiceTenDaysLeftFifteenDaysAgo", true, 2, 15, false, 10, true},
                      OfferCase{"ShownTwiceTwentyDaysLeft", true, 2, 15, false, 20, false},
                      OfferCase{"ShownTwiceTenDaysLeftTenDaysAgo", true, 2, 10, false, 10, false},
                      OfferCase{"PaidEdition", false, 0, 30, true, 10, false}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// --- The turn-off-ads screen ---

class NoAdsScreenTest : public InviteRewardsTest {
protected:
    // Adds the turn-off-ads screen and its controller after the base SetUp, because Board() is
    // used here and the fixture has to be ready by then.
    void SetUp() override {
        InviteRewardsTest::SetUp();
        ScreenManager::sharedManager()->registerScreen(ScreenID::NO_ADS, &NoAdsScreen::createScreen);
        Board()->setController(GameboardModel::STATE_NO_ADS, new NoAdsScreenController());
    }
    // Null while another screen is on top, so it also serves as the check that the right screen
    // has opened.
    NoAdsScreen* Screen() const { return dynamic_cast<NoAdsScreen*>(TopScreen()); }
    // Takes the player's way, a tap on the card's invite row, and waits for the change of screens
    // to finish before the screen is looked up.
    void OpenFromTheGameStuffCard() {
        GameStuffMenu* card = Main()->getGameStuffMenu();
        card->OnClickHandler(card->GetInviteTag(), kActionRowBody, nullptr, nullptr);
        ASSERT_TRUE(Settled());
        ASSERT_NE(Screen(), nullptr);
    }
    static std::string Text(const char* key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    }
    static bool ShowsFrame(cocos2d::Sprite* sprite, const char* name) {
        cocos2d::SpriteFrame* frame = cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        // Frames are compared by their rectangle in the texture and not by pointer. A name that
        // the cache does not know, or a sprite without a frame, counts as not shown.
        return frame != nullptr && sprite->getSpriteFrame() != nullptr &&
               sprite->getSpriteFrame()->getRect().equals(frame->getRect());
    }
};

// One state of the record, and the days text, the timer icon and the message that the screen has
// to make of it.
struct ScreenCase {
    const char* name;
    int progress;
    int endInSeconds;  // 0: no period
    const char* value;
    const char* icon;
    const char* messageKey;
};

class NoAdsScreenFiguresTest : public NoAdsScreenTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(NoAdsScreenFiguresTest, TheDaysTheIconAndTheMessageFollowTheRecord) {
    const ScreenCase& c = GetParam();
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    // The goal and the reward are set here, so the expected texts do not hang on what the server
    // hands out.
    InviteManager::GetInstance()->SetTurnOffAdsNumMilestones(3);
    InviteManager::GetInstance()->SetTurnOffAdsMilestoneFixedReward(10);
    // The record is filled before the card is refreshed and the screen opened, since the figures
    // checked below are those shown on opening.
    Record()->SetNumOfInvitedFriendsJoinedProgress(c.progress);
    Record()->SetTimeWhenNoAdsEnd(c.endInSeconds == 0 ? 0 : Now() + c.endInSeconds);
    Main()->getGameStuffMenu()->Refresh();
    OpenFromTheGameStuffCard();
    NoAdsScreen* screen = Screen();
    LocalizationManager* texts = LocalizationManager::GetInstance();
    EXPECT_EQ(
        screen->GetDaysLabel()->getString(),
        texts->FormatString(Text("weekly_challenge.menu.header_msg3"), "wc_time_left", std::string(c.value)));
    EXPECT_TRUE(ShowsFrame(screen->GetTimerIcon(), c.icon));
    InviteManager* invites = InviteManager::GetInstance();
    // The expected message is built by filling its placeholders in turn: friends still needed,
    // then 90 days, then coins. Each call works on the result of the one before.
    std::string message = texts->FormatString(Text(c.messageKey), "num_friends",
                                              invites->GetTurnOffAdsNumMilestonesRemaining());
    message = texts->FormatString(message, "num_days", 90);
    message = texts->FormatString(message, "num_coins",
                                  invites->GetTurnOffAdsRewardAmount(static_cast<unsigned>(c.progress), 0));
    EXPECT_EQ(screen->GetProgressLabel()->getString(), message);
    EXPECT_EQ(screen->GetProgressBar()->getTotalProgress(), 3u);
    // The bar stops at its total: a progress of 5 shows as 3 of 3.
    EXPECT_EQ(screen->GetProgressBar()->getCurrentProgress(), static_cast<unsigned>(std::min(c.progress, 3)));
    // Without a social login the plain invite button is offered and the bar at the bottom stays
    // hidden. The test of the friend list covers the other state.
    EXPECT_TRUE(Shown(screen->GetInviteButton())) << "no social login";
    EXPECT_FALSE(Shown(screen->GetBottomBar()));
}

// The message depends on two things. Without a period it is number 1 with no friends and 3 with
// some; in a running period it is 2 with none and 4 with some. The days are rounded up, so 3600
// seconds show as 1 day and 36 hours as 2 days. The timer is blue while a period runs and gray
// otherwise.
INSTANTIATE_TEST_SUITE_P(
    Figures, NoAdsScreenFiguresTest,
    ::testing::Values(
        ScreenCase{"OneDayLeft", 0, 3600, "1 day", "timer_large_blue.png", "invite.progress_message2"},
        ScreenCase{"TwoDaysLeft", 1, 36 * 3600, "2 days", "timer_large_blue.png", "invite.progress_message4"},
        ScreenCase{"NoPeriod", 0, 0, "0 days", "timer_large_gray.png", "invite.progress_message1"},
        ScreenCase{"NoPeriodWithFriends", 2, 0, "0 days", "timer_large_gray.png", "invite.progress_message3"},
        ScreenCase{"ProgressAboveTheMilestone", 5, 0, "0 days", "timer_large_gray.png",
                   "invite.progress_message3"}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST_F(NoAdsScreenTest, TheInviteButtonSharesOnceAndBackLeadsToTheMainScreen) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    Main()->getGameStuffMenu()->Refresh();
    OpenFromTheGameStuffCard();
    // The position is measured once, before the first tap, so both taps hit the same point
    // whatever the button does after the first.
    const cocos2d::Vec2 at = CentreOf(Screen()->GetInviteButton());
    Tap(at.x, at.y);
    Tap(at.x, at.y);
    PumpFrames(5);
    // The links shared in the test run end up in this file, one to a line. They are counted by the
    // label that carries the player's own id.
    std::ifstream shared(writable.path() + "shared-links.txt");
    std::string line;
    int links = 0;
    while (std::getline(shared, line))
        links += line.find("/inv?label=" + std::to_string(a.userId)) != std::string::npos;
    EXPECT_GE(links, 1);
    EXPECT_LE(links, 2) << "one share per completed sheet";
    // Both taps are logged, even if the second one falls into a share that is still open and
    // produces no link.
    EXPECT_EQ(LoggedCount("yon_qst", "turn_off_ads", "native_share"), 2);

    // An invite result that arrives in another state changes nothing.
    Screen()->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    // The result reports a success, so only the state of the board can keep it from being logged
    // as sent invites.
    InviteFriendsWithInviteIdsResultEvent result;
    result.success = true;
    EventManager::GetInstance()->FireEvent(&result);
    EXPECT_EQ(LoggedCount("yon_qst", "turn_off_ads", "invites_sent"), 0);
}

TEST_F(NoAdsScreenTest, FindingSocialFriendsOpensTheFriendsScreenAndBackReturns) {
    LogInWithExperiments();
    // Only this test opens the friends screen, so its screen and controller are set up here and
    // not in the fixture.
    ScreenManager::sharedManager()->registerScreen(ScreenID::FB_INVITE, &FBInviteScene::createScreen);
    Board()->setController(GameboardModel::STATE_FB_INVITE, new FBInviteScreenController());
    GameStuffMenu* card = Main()->getGameStuffMenu();
    // A tag of 0 means that the card has no such row. The check stops the test before it clicks on
    // nothing.
    ASSERT_NE(card->GetFindFriendsTag(), 0);
    card->OnClickHandler(card->GetFindFriendsTag(), kActionRowBody, nullptr, nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_FB_INVITE);
    auto* friends = dynamic_cast<FBInviteScene*>(TopScreen());
    ASSERT_NE(friends, nullptr);
    // Without a social login nobody is listed and the invite bar stays hidden.
    EXPECT_EQ(friends->GetNumOfFriends(), 0u);
    EXPECT_FALSE(friends->AreButtonsVisible());
    friends->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

// Logged in with the social network, the screen lists the invitable friends with check boxes; send asks
// the network to invite the ticked ones, who are then left out of the list, which is fetched again.
TEST_F(NoAdsScreenTest, TheFriendListSendsAnInviteToTheTickedFriendsAndLeavesThemOut) {
    FreeEditionWithTurnOffAds();
    LogInWithExperiments();
    ScriptedSocialPlugin plugin;
    plugin.loggedIn = true;
    // Undoes the social setup when the test ends, also when an ASSERT leaves it early. It is
    // declared after the plugin and therefore destroyed before it, so the plugin is uninstalled
    // while it still exists.
    struct SocialScope {
        explicit SocialScope(ScriptedSocialPlugin* p) { SocialPlugin::Install(p); }
        ~SocialScope() {
            MFSView::DestroyInstance();
            FacebookImpl::GetInstance()->Reset();
            SocialPlugin::Install(nullptr);
        }
    } scope(&plugin);
    FacebookImpl::GetInstance()->Reset();
    GameSettings::SetIsLoggedIntoFacebook(true);
    // Hands in the friend list as if the network had answered, before the screen opens, so that
    // the list can be filled at once.
    FacebookImpl::GetInstance()->onAPI(
        "invitable_friends",
        R"({"data":[{"id":"tok-a","name":"Amy"},{"id":"tok-b","name":"Ben"},{"id":"tok-c","name":"Cal"}]})");
    OpenFromTheGameStuffCard();
    MFSView* list = MFSView::GetInstance();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Shown(list));
    EXPECT_FALSE(Shown(Screen()->GetInviteButton()));
    EXPECT_TRUE(list->IsMultiSelectionEnabled());
    EXPECT_FALSE(list->IsAlphabeticViewEnabled());
    ASSERT_EQ(list->GetNumOfFriends(), 3u);
    // The list is divided by first letter, so A and C tick Amy and Cal. Ben stays unticked and has
    // to remain at the end.
    for (char32_t letter : {U'A', U'C'}) {
        FBFriendMenuItem* row = list->GetSection(letter)->GetRows().front();
        EXPECT_EQ(row->GetStatusText(), Text("fb_invite_screen.user_status.invite"));
        row->SetSelection(true);
    }
    const cocos2d::Vec2 send = CentreOf(Screen()->GetSendButton());
    Tap(send.x, send.y);
    ASSERT_EQ(plugin.requests.size(), 1u);
    // The request carries the ids given by the network, not the names, and goes out once for both
    // friends.
    EXPECT_EQ(plugin.requests[0].recipients, (std::vector<std::string>{"tok-a", "tok-c"}));
    EXPECT_NE(plugin.requests[0].message.find("/inv?label=" + std::to_string(a.userId)), std::string::npos);
    EXPECT_EQ(LoggedCount("yon_qst", "turn_off_ads", "fb_invitable_send"), 1);
    // The plugin does not answer by itself. The result is reported here by hand, which is what
    // takes the invited friends off the list.
    ScriptedSocialPlugin::CurrentListener()->onInviteFriendsWithInviteIdsResult(true, "");
    PumpFrames(2);
    // Three friends less the two invited leave Ben. No selection may remain, or the next send
    // would reach friends who are no longer listed.
    EXPECT_EQ(list->GetNumOfFriends(), 1u);
    EXPECT_EQ(list->GetNumOfSelectedFriends(), 0u);
    EXPECT_EQ(Screen()->GetInvitedNames(), (std::set<std::string>{"Amy", "Cal"}));
    // This one call is the new fetch after the invitation. The first list was handed in above and
    // caused no call.
    EXPECT_EQ(plugin.CallsTagged("invitable_friends").size(), 1u);
    EXPECT_EQ(LoggedCount("yon_qst", "turn_off_ads", "invites_sent"), 1);
}

// A variant of the text experiment and the key of the title it has to bring.
struct StuffTitleCase {
    const char* name;
    const char* variant;
    const char* title;
};

class GameStuffTitleTest : public NoAdsScreenTest, public ::testing::WithParamInterface<StuffTitleCase> {};

TEST_P(GameStuffTitleTest, TheTurnOffAdsRowTakesItsTitleFromTheExperiment) {
    FreeEditionWithTurnOffAds();
    experiments.SetVariant("kd_turn_off_ads_text", GetParam().variant);
    LogInWithExperiments();
    GameStuffMenu* card = Main()->getGameStuffMenu();
    card->Refresh();
    PumpFrames(2);
    EXPECT_TRUE(HasText(card, Text(GetParam().title)));
    // The wording is fixed here and not looked up by key, so the filled-in figures, 3 friends and
    // 90 days, are checked as the player sees them.
    EXPECT_TRUE(HasText(card, "Invite 3 friends to turn off ads for 90 days!"));
    // One friend joined towards the milestone: the next one brings the fixed reward.
    Record()->SetNumOfInvitedFriendsJoinedProgress(1);
    card->Refresh();
    PumpFrames(2);
    EXPECT_TRUE(HasText(card, "Invite friends and earn 10 coins!"));
}

INSTANTIATE_TEST_SUITE_P(Variants, GameStuffTitleTest,
                         ::testing::Values(StuffTitleCase{"One", "1", "find_friends_menu.title"},
                                           StuffTitleCase{"Two", "2", "invite.title_turn_off_ads"}),
                         [](const ::testing::TestParamInfo<StuffTitleCase>& info) {
                             return info.param.name;
                         });

// --- The create-game popup's friends row ---

struct FriendsRowCase {
    const char* name;
    // Decides where a tap on the row leads: to the turn-off-ads screen, or straight to sharing an
    // invitation.
    bool turnOffAds;
    const char* titleVariant;
    const char* title;
    const char* subtitle;
    GameboardModel::State after;
};

class CreateGameFriendsRowTest : public NoAdsScreenTest,
                                 public ::testing::WithParamInterface<FriendsRowCase> {};

TEST_P(CreateGameFriendsRowTest, TheRowOffersTheInviteOrTheTurnOffAdsScreen) {
    const FriendsRowCase& c = GetParam();
    if (c.turnOffAds) FreeEditionWithTurnOffAds();
    // The share incentive is on in each case. With turn-off-ads switched on as well, the row has
    // to prefer that offer.
    experiments.SetVariant("native_share_incentive", "2");
    experiments.SetVariant("kd_turn_off_ads_text", c.titleVariant);
    LogInWithExperiments();
    InviteManager::GetInstance()->SetTurnOffAdsNumMilestones(3);
    CreateGamePopup* popup = CreateGamePopup::create();
    ASSERT_NE(popup, nullptr);
    // Added by hand under tag 10, the one the other popups use, so that the test can check further
    // down that it has closed.
    cocos2d::Director::getInstance()->getRunningScene()->addChild(popup, 5, 10);
    PumpFrames(2);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    EXPECT_TRUE(HasText(popup, Text(c.title)));
    // The expected subtitle names 3 friends and 90 days for turn-off-ads, or the 10 coins of share
    // variant 2 for the invitation.
    const std::string subtitle =
        c.turnOffAds
            ? texts->FormatString(texts->FormatString(Text(c.subtitle), "num_friends", 3), "num_days", 90)
            : texts->FormatString(Text(c.subtitle), "coin_reward", 10);
    EXPECT_TRUE(HasText(popup, subtitle)) << subtitle;
    popup->OnClickHandler(popup->getFriendsRowTag(), kActionRowBody, nullptr, nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), c.after);
    // The tap has to close the popup in both cases. Otherwise it would stay above the screen that
    // was just opened.
    EXPECT_EQ(cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10), nullptr);
    // Only the plain invitation shares a link at once. With turn-off-ads the player first gets the
    // screen, whose own button shares.
    if (!c.turnOffAds) {
        PumpFrames(3);
        std::ifstream shared(writable.path() + "shared-links.txt");
        std::string link;
        EXPECT_TRUE(std::getline(shared, link) && link.find("/inv?label=") != std::string::npos);
    }
}

// The invitation leaves the player on the main screen, while the turn-off-ads cases end on their
// screen. The third case changes only the text variant, so it shows that the title changes but the
// subtitle and the target do not.
INSTANTIATE_TEST_SUITE_P(
    Rows, CreateGameFriendsRowTest,
    ::testing::Values(FriendsRowCase{"Invite", false, "0", "find_friends_menu.title",
                                     "find_friends_menu.reward", GameboardModel::STATE_MAIN},
                      FriendsRowCase{"TurnOffAds", true, "0", "find_friends_menu.title",
                                     "invite.menu_message", GameboardModel::STATE_NO_ADS},
                      FriendsRowCase{"TurnOffAdsTitle", true, "2", "invite.title_turn_off_ads",
                                     "invite.menu_message", GameboardModel::STATE_NO_ADS}),
    [](const ::testing::TestParamInfo<FriendsRowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
