// The social friends screen (state 22) over the loopback server: who is listed, the bottom bar, a tap
// that starts one game however often it comes, and a games refresh that takes a friend away.

#include <gtest/gtest.h>

#include <string>

#include "EventManager.h"
#include "FBFriendMenuItem.h"
#include "FBInviteScene.h"
#include "FBInviteScreenController.h"
#include "FBUserList.h"
#include "FacebookImpl.h"
#include "GameRefreshEndEvent.h"
#include "MainScreenFixture.h"
#include "SocialPlugin.h"
#include "UserManager.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

// Only the first of the two gets a game account, in FriendsArrive. The second is in the friend
// list alone, so the tests can tell who is left out.
constexpr char kFriendWhoPlays[] = "500000000000001";
constexpr char kFriendWithoutGame[] = "500000000000002";

// Puts a scripted social client and the friends screen under the main screen fixture. Friend lists
// are handed to FacebookImpl by the tests, so each test decides when a list arrives, if it does at
// all.
class FriendsScreenTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        plugin.loggedIn = true;
        plugin.granted = {"public_profile", "user_friends"};
        ScreenManager::sharedManager()->registerScreen(ScreenID::FB_INVITE, &FBInviteScene::createScreen);
        Board()->setController(GameboardModel::STATE_FB_INVITE, new FBInviteScreenController());
    }
    // The plugin is a member of the fixture and must be taken out before it is destroyed.
    void TearDown() override {
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(nullptr);
        MainScreenFixture::TearDown();
    }
    // The social client's friends: one with a game account, one without; the accounts are looked up.
    void FriendsArrive() {
        // The account is added before the list is handed over, because the list sets off the
        // lookup that should find it. The returned user id is kept for the test that gives this
        // friend a game.
        friendUser = static_cast<uint64_t>(server->AddSocialAccount(kFriendWhoPlays));
        FacebookImpl::GetInstance()->onAPI("my_friends",
                                           std::string(R"({"data":[{"id":")") + kFriendWhoPlays +
                                               R"(","name":"Mia Stone"},{"id":")" + kFriendWithoutGame +
                                               R"(","name":"Noor Vale"}]})");
        // The lookup is answered over the server, so the mapping appears some frames later. Until
        // then the id is 0 and the friend would not yet count as one who plays.
        ASSERT_TRUE(PumpUntil(
            [] { return UserManager::GetInstance()->GetIDByFacebookID(std::stoull(kFriendWhoPlays)) != 0; }));
    }
    // Null while another screen is on top, which Open uses to check that the friends screen really
    // came up.
    FBInviteScene* Friends() const { return dynamic_cast<FBInviteScene*>(TopScreen()); }
    void Open() {
        Board()->setState(GameboardModel::STATE_FB_INVITE, false, true);
        ASSERT_TRUE(Settled());
        ASSERT_NE(Friends(), nullptr);
    }
    FBFriendMenuItem* Row() const {
        // Mia Stone is listed under M. The result is null when that section is missing or empty.
        FBUserList* section = Friends()->GetSection(U'M');
        return section != nullptr && !section->GetRows().empty() ? section->GetRows().front() : nullptr;
    }

    ScriptedSocialPlugin plugin;
    uint64_t friendUser = 0;
};

TEST_F(FriendsScreenTest, OnlyFriendsWhoPlayAreListedAndTheBarShows) {
    LogIn();
    FriendsArrive();
    Open();
    // Two friends are in the list but only one has an account, so the count is 1.
    EXPECT_EQ(Friends()->GetNumOfFriends(), 1u);
    ASSERT_NE(Row(), nullptr);
    EXPECT_EQ(Row()->GetName(), "Mia Stone");
    EXPECT_TRUE(Friends()->AreButtonsVisible());
    EXPECT_TRUE(Shown(Friends()->GetShareButton()));
    // The friends were there: nothing is fetched and no spinner stays.
    EXPECT_TRUE(plugin.CallsTagged("my_friends").empty());
    EXPECT_FALSE(SpinnerShown());
}

TEST_F(FriendsScreenTest, WithoutFriendsTheBarIsHiddenAndTheInviteAreaTakesNoTouch) {
    LogIn();
    Open();
    EXPECT_FALSE(Friends()->AreButtonsVisible());
    EXPECT_FALSE(Shown(Friends()->GetShareButton()));
    // The tap goes to the middle of the invite area. The log count of 0 after it shows that the
    // area did not react.
    const cocos2d::Vec2 invite = CentreOf(Friends()->GetInviteSegment());
    Tap(invite.x, invite.y);
    EXPECT_EQ(LoggedCount("yon_qst", "fb_invite"), 0);
    // Without friends in the client the list is fetched, under "Loading" until it has come.
    ASSERT_EQ(plugin.CallsTagged("my_friends").size(), 1u);
    EXPECT_EQ(SpinnerText(), FBInviteScreenController::kLoadingText);
    // An empty list is an answer too: it ends the wait and takes the spinner away although there
    // is nobody to show.
    FacebookImpl::GetInstance()->onAPI("my_friends", R"({"data":[]})");
    PumpFrames(2);
    EXPECT_FALSE(SpinnerShown());
}

TEST_F(FriendsScreenTest, LeavingWhileTheListIsOutTakesTheSpinnerAwayAndTheLateListChangesNothing) {
    LogIn();
    Open();
    ASSERT_TRUE(SpinnerShown());
    // Goes back before the list request is answered. The spinner must go with the screen, and the
    // answer that comes afterwards must not bring it back.
    Friends()->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_FALSE(SpinnerShown());
    FacebookImpl::GetInstance()->onAPI("my_friends", R"({"data":[]})");
    PumpFrames(2);
    EXPECT_FALSE(SpinnerShown());
}

// Calls the row's handler twice with no frame between, so the second call meets whatever guard the
// first one set at once. State, log and lookups are then checked for a single start.
TEST_F(FriendsScreenTest, ADoubleTapOnAFriendStartsOneGame) {
    LogIn();
    FriendsArrive();
    Open();
    FBFriendMenuItem* row = Row();
    ASSERT_NE(row, nullptr);
    // The friend was already looked up when the list came, so the log is cleared to count only the
    // lookup made by the tap.
    server->ClearReceived();
    row->OnClicked(nullptr);
    row->OnClicked(nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
    EXPECT_EQ(LoggedCount("yon_qst", "fb_invite", kFriendWhoPlays), 1);
    // Waits for the first lookup, then gives a second one 30 more frames to appear. Checking for
    // exactly 1 straight away could miss it.
    ASSERT_TRUE(PumpUntil([this] { return Received("mobile_controller/mobile_user_lookup") >= 1; }));
    PumpFrames(30);
    // One game asked for: the friend is looked up once.
    EXPECT_EQ(Received("mobile_controller/mobile_user_lookup"), 1);
}

// The friend is listed first and gets his game afterwards, so it is the refresh event that must
// remove him.
TEST_F(FriendsScreenTest, AGamesRefreshTakesAwayAFriendWithANewGame) {
    LogIn();
    FriendsArrive();
    Open();
    ASSERT_EQ(Friends()->GetNumOfFriends(), 1u);
    KnowUser(friendUser, "Mia Stone");
    MakeGame(friendUser, true, 100, 100);
    // Fired by hand in place of a real refresh. The count is checked without pumping a frame, so
    // the screen has to react within FireEvent.
    GameRefreshEndEvent refreshed;
    EventManager::GetInstance()->FireEvent(&refreshed);
    EXPECT_EQ(Friends()->GetNumOfFriends(), 0u);
    // Shown again, he is not added back.
    Friends()->Refresh();
    EXPECT_EQ(Friends()->GetNumOfFriends(), 0u);
}

}  // namespace
}  // namespace gametest
