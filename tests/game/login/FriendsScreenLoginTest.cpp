// The social friends screen reached by a player who logged in by e-mail: the social login for inviting,
// the friends permission, one friend-list fetch under "Loading", a refused permission, and a graph that
// fails the fetch.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FBInviteScene.h"
#include "FBInviteScreenController.h"
#include "FacebookImpl.h"
#include "SocialLoginFixture.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

// Starts as a player with an e-mail session and no social login, then opens the friends screen.
// What the server receives from then on shows what the screen asked for by itself.
class FriendsScreenLoginTest : public SocialLoginFixture {
protected:
    void LogInByEmailAndOpenTheFriends() {
        StoreAccount(MakeAccount("pat@example.test"));
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_FALSE(FacebookImpl::GetInstance()->GetIsLoggedIn());
        // The screen and its controller have to be known before the state changes to
        // STATE_FB_INVITE below.
        ScreenManager::sharedManager()->registerScreen(ScreenID::FB_INVITE, &FBInviteScene::createScreen);
        Board()->setController(GameboardModel::STATE_FB_INVITE, new FBInviteScreenController());
        // Drops the requests of the cold start, so the counts in the tests begin with the opening
        // of the friends screen.
        server->ClearReceived();
        Board()->setState(GameboardModel::STATE_FB_INVITE, false, true);
    }
    static FBInviteScene* Friends() {
        INavigationController* stack = ScreenManager::sharedManager()->getNavController();
        // Null until the friends screen is the current node, so waits have to test for null before
        // using it.
        return stack != nullptr ? dynamic_cast<FBInviteScene*>(stack->getCurrentNode()) : nullptr;
    }
    bool ShowedLoading() const {
        // Searches the texts collected so far, so it still answers true after the spinner has
        // gone.
        return std::find(spinnerTexts.begin(), spinnerTexts.end(), FBInviteScreenController::kLoadingText) !=
               spinnerTexts.end();
    }
};

TEST_F(FriendsScreenLoginTest, AnEmailPlayerLogsInForInvitingAndTheFriendsComeOnce) {
    server->AddSocialAccount(kPlayer1);
    LogInByEmailAndOpenTheFriends();
    ASSERT_TRUE(PumpUntil([] { return Friends() != nullptr && Friends()->GetNumOfFriends() == 1; }));
    EXPECT_EQ(Received("graph/test_login"), 1);
    EXPECT_EQ(Received("graph/me/friends"), 1);
    EXPECT_TRUE(ShowedLoading());
    EXPECT_TRUE(Friends()->AreButtonsVisible());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_FALSE(SpinnerShown());
    // Counted a second time once everything is idle, to catch a repeated fetch that started after
    // the list was filled.
    EXPECT_EQ(Received("graph/me/friends"), 1);
}

TEST_F(FriendsScreenLoginTest, ARefusedPermissionLeavesAnEmptyScreenWhoseInviteIsInert) {
    server->AddSocialAccount(kPlayer1);
    // The refusal is set for kPlayer2, the id that the wait below expects the social login to end
    // with.
    server->GetSocialGraph().Decline(kPlayer2, "user_friends");
    LogInByEmailAndOpenTheFriends();
    ASSERT_TRUE(PumpUntil([] { return FacebookImpl::GetInstance()->GetUserID() == kPlayer2; }));
    ASSERT_TRUE(AwaitIdle());
    // Idle, a few frames, then idle again: a request started by a later frame would still be seen
    // by the counts below.
    PumpFrames(5);
    ASSERT_TRUE(AwaitIdle());
    int permissionRequests = 0;
    for (const gameserver::Received& call : server->GetReceived())
        permissionRequests +=
            call.method == "POST" && call.target.find("graph/me/permissions") != std::string::npos;
    EXPECT_EQ(permissionRequests, 1) << "asked once, not again by itself";
    EXPECT_FALSE(FacebookImpl::GetInstance()->HasReadPermission());
    EXPECT_EQ(Received("graph/me/friends"), 0);
    EXPECT_FALSE(SpinnerShown());
    ASSERT_NE(Friends(), nullptr);
    EXPECT_EQ(Friends()->GetNumOfFriends(), 0u);
    EXPECT_FALSE(Friends()->AreButtonsVisible());
    // The invite area takes no touch: no count, no second login, no invite.
    server->ClearReceived();
    // The tap goes to the position of the segment, although the buttons are not visible.
    Tap(Friends()->GetInviteSegment());
    PumpFrames(5);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(LoggedCount("yon_qst", "fb_invite"), 0);
    EXPECT_EQ(Received("graph/"), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_FB_INVITE);
}

TEST_F(FriendsScreenLoginTest, AFailedFetchLeavesNoSpinnerAndAnEmptyScreen) {
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::ServerError;
    fault.path = "graph/me/friends";
    // The fault has to be in place before the screen opens, because the fetch starts without
    // further input. It names the friends path, not the login's.
    server->GetFaults().Add(fault);
    LogInByEmailAndOpenTheFriends();
    // Waits for at least one fetch, so the test does not fix how often a failing one is tried.
    ASSERT_TRUE(PumpUntil([this] { return Received("graph/me/friends") >= 1; }));
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(5);
    EXPECT_FALSE(SpinnerShown());
    ASSERT_NE(Friends(), nullptr);
    EXPECT_EQ(Friends()->GetNumOfFriends(), 0u);
    EXPECT_FALSE(Friends()->AreButtonsVisible());
}

}  // namespace
}  // namespace gametest
