/*
 * Drives the main screen's trays, guest prompt and create-game popups, by injected taps or by
 * calling a row's click handler directly, then checks the board's state, the nodes on screen and
 * the requests the server received. Popups are found on the running scene by their tag, so a test
 * that opens a second one must know which it will get. Some tests replace the create-game links
 * with recorders, to see which road a popup takes. Process-wide settings and the social plugin are
 * changed within a test and set back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "CreateGamePopup.h"
#include "CreateGameWithEmailUsernamePopup.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "GuestFBLoginMenu.h"
#include "LocalizationManager.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "NewsTrayContainer.h"
#include "SocialPlugin.h"
#include "StartGameMenu.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "base/Director.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/Popup.h"
#include "game/view/login/BannedUserPopup.h"
#include "support/InjectedInput.h"
#include "ui/EditBox.h"

namespace gametest {
namespace {

// Expected texts come from the same language table as the screen's, so the checks hold in whatever
// language is loaded.
std::string T(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// The popup on top of the scene, or null when none is open. With two nodes of this tag, the first
// match is returned.
cocos2d::Node* Over() {
    return cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10);
}

// Reports a login and leaves the rest to the base class, which is enough for the popup to offer
// its social row.
class LoggedInSocial : public SocialPlugin {
public:
    bool isLoggedIn() override { return true; }
};

class TraysAndPopupsTest : public MainScreenFixture {
protected:
    // True if either layer is present, so a false result proves that both are gone.
    bool Dimmed() const {
        return Main()->getChildByTag(MainScene::kFullDimTag) != nullptr ||
               Main()->getChildByTag(MainScene::kTitleDimTag) != nullptr;
    }
    void TapNode(cocos2d::Node* node) {
        const cocos2d::Vec2 at = CentreOf(node);
        Tap(at.x, at.y);
    }
    // Calls the row's handler rather than tapping, so the row's place on screen does not matter.
    // Null if no popup opened or the one on top is of another type.
    CreateGamePopup* OpenCreateGame() {
        StartGameMenu* start = Main()->getStartGameMenu();
        start->OnClickHandler(start->getRowTag(), kActionRowBody, nullptr, nullptr);
        return dynamic_cast<CreateGamePopup*>(Over());
    }
    // The popup node of the popup's newest build.
    static cocos2d::Node* Newest(cocos2d::Node* popup) {
        // The last match wins, because an earlier build's node may still be among the children.
        // Null if there is none.
        cocos2d::Node* newest = nullptr;
        for (cocos2d::Node* child : popup->getChildren()) {
            if (child->getName() == "popup") newest = child;
        }
        return newest;
    }
};

// --- Trays ---

TEST_F(TraysAndPopupsTest, TwoTapsWithinAFifthOfASecondOpenThenCloseTheNewsTray) {
    LogIn();
    NewsTrayContainer* tray = NewsTrayContainer::GetInstance();
    // Kept from before the first tap, to compare with where the tray comes to rest.
    const cocos2d::Vec2 closed = tray->getPosition();
    TapNode(Main()->getNewsButton());
    EXPECT_TRUE(Main()->isNewsTrayOpen());
    EXPECT_TRUE(Dimmed());
    EXPECT_EQ(tray->getShownCount(), 1);
    TapNode(Main()->getNewsButton());
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    EXPECT_FALSE(Dimmed());
    // Thirty frames give the tray time to slide back before its position is compared. The shown
    // count staying at 1 means the closing tap did not show it again.
    for (int i = 0; i < 30; ++i) stepFrame();
    EXPECT_EQ(tray->getPosition(), closed);
    EXPECT_EQ(tray->getShownCount(), 1);
}

TEST_F(TraysAndPopupsTest, EitherTrayClosingRemovesBothDimLayers) {
    LogIn();
    Main()->OpenNewsTray();
    // The layers are checked one by one here, since Dimmed() would pass with only one of them.
    ASSERT_NE(Main()->getChildByTag(MainScene::kFullDimTag), nullptr);
    ASSERT_NE(Main()->getChildByTag(MainScene::kTitleDimTag), nullptr);
    Main()->CloseNewsTray();
    EXPECT_FALSE(Dimmed());
    Main()->OpenW2ETray();
    ASSERT_TRUE(Dimmed());
    Main()->CloseW2ETray();
    EXPECT_FALSE(Dimmed());
}

TEST_F(TraysAndPopupsTest, WhileATrayIsOpenTheTitleBarTakesNoTap) {
    LogIn();
    TitleBar* bar = Main()->getTitleBar();
    Main()->OpenNewsTray();
    EXPECT_FALSE(bar->getAboutButton()->isTouchEnabled());
    // Called directly, past the disabled buttons, to show that the title bar itself refuses while
    // a tray is open. The same call after closing does change the state.
    bar->showCoinShop(nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    Main()->CloseNewsTray();
    EXPECT_TRUE(bar->getAboutButton()->isTouchEnabled());
    bar->showCoinShop(nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_COIN_SHOP)
        << "the title bar works again once closed";
}

TEST_F(TraysAndPopupsTest, OpeningOneTrayClosesTheOtherSoNoDimStays) {
    LogIn();
    Main()->OpenW2ETray();
    // The open watch-to-earn tray takes every tap but its handle's, so the news tray is opened by call.
    Main()->OpenNewsTray();
    EXPECT_TRUE(Main()->isNewsTrayOpen());
    EXPECT_FALSE(Main()->isW2ETrayOpen());
    TapNode(Main()->getNewsButton());
    for (int i = 0; i < 30; ++i) stepFrame();
    // A layer left over from the first tray would still be found here, after the second has
    // closed.
    EXPECT_FALSE(Dimmed());
}

// --- The main screen before any login ---

TEST_F(TraysAndPopupsTest, TheMainScreenWithoutAUserRecordSkipsTheStarterPackAndBanSteps) {
    ScopedEnv edition("CC_EDITION", "free");
    // Nothing has logged in, and this makes sure that no earlier test left a user record behind.
    ASSERT_EQ(UserManager::GetInstance()->GetLocalUserData(), nullptr);
    Board()->setState(GameboardModel::STATE_MAIN, true, false);
    ASSERT_TRUE(Settled());
    ASSERT_NE(Main(), nullptr);
    EXPECT_EQ(scene()->getChildByTag(MainScene::kOverlayTag), nullptr);
    EXPECT_EQ(scene()->getChildByName(BannedUserPopup::kName), nullptr);
    EXPECT_TRUE(Shown(Main()->getStartGameMenu()));
}

// --- Guest prompt ---

TEST_F(TraysAndPopupsTest, TheGuestPromptsTapEndsInTheSocialLoginFailure) {
    LogIn();
    GameSettings::SetIsGuest(true);
    // The screen has already appeared during the login, so it is told to appear again to pick up
    // the guest setting.
    Main()->screenWillAppear();
    GuestFBLoginMenu* guest = Main()->getGuestMenu();
    ASSERT_NE(guest, nullptr);
    EXPECT_TRUE(Shown(guest));
    guest->OnClickHandler(guest->getRowTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_TRUE(PumpUntil([this] { return ShowsError("errors.facebook_login_failed"); }, 120));
    GameSettings::SetIsGuest(false);
}

// --- Create-game popup ---

TEST_F(TraysAndPopupsTest, WhileARandomSearchRunsThePopupShowsTheSearchRowThenRebuildsWithoutZoom) {
    LogIn();
    UserManager::GetInstance()->GetLocalUserData()->SetInRandomMatchQueue(true);
    // Forgets the login's requests, so the counts below cover only what the popup sends.
    server->ClearReceived();
    CreateGamePopup* popup = OpenCreateGame();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(HasText(popup, T("menu_action_button.creating_header")));
    EXPECT_FALSE(HasText(popup, T("create_game_menu.quick")));
    // Waits for traffic to settle first, as a count of zero taken too early would prove nothing.
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("blob/car"), 0) << "no refresh while the search runs";

    UserManager::GetInstance()->GetLocalUserData()->SetInRandomMatchQueue(false);
    // Moves time on by one check interval, in which the popup notices that the search is over and
    // rebuilds.
    Tick(CreateGamePopup::kCheckInterval);
    cocos2d::Node* rebuilt = Newest(popup);
    EXPECT_FLOAT_EQ(rebuilt->getScale(), 1.0f) << "no zoom-in";
    EXPECT_TRUE(HasText(rebuilt, T("create_game_menu.quick")));
    ASSERT_TRUE(AwaitIdle());
    // The refresh held back during the search is now sent exactly once, for this user's command
    // queue; %3A is an encoded colon.
    EXPECT_EQ(Received("blob/car?app_name=vellorymobile&sku=paid&v=1&key=" + std::to_string(a.userId) +
                       "%3Acommandqueue"),
              1);
}

TEST_F(TraysAndPopupsTest, WithoutASocialLoginTheRowsStartAnEighthLower) {
    LogIn();
    const float h = cocos2d::Director::getInstance()->getVisibleSize().height;
    // A throwaway popup supplies the default top, so the expected values follow from it and the
    // screen height alone.
    const int defaultTop = Popup(nullptr, nullptr).GetBeginTopPos();
    CreateGamePopup* plain = OpenCreateGame();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getBuilder()->GetBeginTopPos(), static_cast<int>(defaultTop + h * -0.125f));
    EXPECT_EQ(plain->getSocialRowTag(), -1);
    // The first popup must go before the second opens, or Over() could return the old one.
    Over()->removeFromParentAndCleanup(true);

    LoggedInSocial social;
    SocialPlugin::Install(&social);
    CreateGamePopup* withSocial = OpenCreateGame();
    ASSERT_NE(withSocial, nullptr);
    EXPECT_EQ(withSocial->getBuilder()->GetBeginTopPos(),
              static_cast<int>(defaultTop + h * -0.125f) + static_cast<int>(h / 8.5f));
    EXPECT_NE(withSocial->getSocialRowTag(), -1);
    Over()->removeFromParentAndCleanup(true);
    // The plugin is a local object, so it is uninstalled before it goes out of scope.
    SocialPlugin::Install(nullptr);
}

// A text to type and whether it should be taken as an email address; otherwise it counts as a user
// name.
struct Entry {
    const char* name;
    const char* text;
    bool email;
};

class EmailOrUserName : public TraysAndPopupsTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(EmailOrUserName, TheTypedEntryPicksTheRoadAndStartsTheSearch) {
    LogIn();
    std::vector<std::string> emails, names;
    // Both links only record the text, so the test can tell which road was taken and how often.
    CreateGamePopup::GetLinks().createGameWithEmail = [&emails](const std::string& text) {
        emails.push_back(text);
    };
    CreateGamePopup::GetLinks().createGameWithUsername = [&names](const std::string& text) {
        names.push_back(text);
    };
    CreateGamePopup* first = OpenCreateGame();
    ASSERT_NE(first, nullptr);
    first->OnClickHandler(first->getEmailRowTag(), kActionRowBody, nullptr, nullptr);
    auto* popup = dynamic_cast<CreateGameWithEmailUsernamePopup*>(Over());
    ASSERT_NE(popup, nullptr);
    // Lets the popup's opening run on before the tap, whose point is computed from where the box
    // is at that moment.
    for (int i = 0; i < 12; ++i) stepFrame();
    std::vector<cocos2d::ui::EditBox*> boxes;
    // A std::function, since a lambda held by auto could not call itself by name. It walks the
    // whole tree below the popup.
    std::function<void(cocos2d::Node*)> find = [&](cocos2d::Node* node) {
        if (auto* box = dynamic_cast<cocos2d::ui::EditBox*>(node)) boxes.push_back(box);
        for (cocos2d::Node* child : node->getChildren()) find(child);
    };
    find(popup);
    // Exactly one box makes boxes[0] certain to be the entry field.
    ASSERT_EQ(boxes.size(), 1u);
    // The tap has to come before the typing, as it gives the box the focus.
    TapNode(boxes[0]);
    cctest::InjectedInput input(gl());
    input.text(GetParam().text);
    stepFrame();
    // Checked before creating the game, so that lost typing is not mistaken for a wrong choice of
    // road.
    ASSERT_EQ(popup->getBuilder()->GetEditText(popup->getTextFieldTag()), GetParam().text);
    popup->OnClickHandler(popup->getCreateRowTag(), kActionRowBody, nullptr, nullptr);
    // Whole lists are compared, so a second call or a call on the other road fails as well.
    EXPECT_EQ(emails,
              GetParam().email ? std::vector<std::string>{GetParam().text} : std::vector<std::string>{});
    EXPECT_EQ(names,
              GetParam().email ? std::vector<std::string>{} : std::vector<std::string>{GetParam().text});
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
    ASSERT_TRUE(Settled());
    EXPECT_NE(StartScreen(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Entries, EmailOrUserName,
                         ::testing::Values(Entry{"AtSignOnly", "a@b", false},
                                           Entry{"FullStopAfterAt", "a@b.c", true},
                                           Entry{"NoAtSign", "ann.b", false}),
                         [](const ::testing::TestParamInfo<Entry>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TraysAndPopupsTest, AnEmptyEntryShowsTheErrorAndAFreshPopup) {
    LogIn();
    CreateGamePopup* first = OpenCreateGame();
    ASSERT_NE(first, nullptr);
    first->OnClickHandler(first->getEmailRowTag(), kActionRowBody, nullptr, nullptr);
    auto* popup = dynamic_cast<CreateGameWithEmailUsernamePopup*>(Over());
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(popup->getCreateRowTag(), kActionRowBody, nullptr, nullptr);
    CreateGameWithEmailUsernamePopup* fresh = nullptr;
    // The old popup may still be on the scene with the same tag, where Over() could find it first.
    // Going through all children and keeping the last match gives the new one.
    for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren()) {
        if (auto* found = dynamic_cast<CreateGameWithEmailUsernamePopup*>(child)) fresh = found;
    }
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getTag(), 10);
    EXPECT_EQ(fresh->getBuilder()->GetEditText(fresh->getTextFieldTag()), "");
    // The error is looked for only after a couple of frames, not straight after the click.
    PumpFrames(2);
    EXPECT_TRUE(ShowsError("errors.blank_email_username"));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

TEST_F(TraysAndPopupsTest, WithNoWaitRandomTheStartStateComesBeforeTheSearch) {
    LogIn();
    GameDataManager::GetInstance()->SetRandomType(GameDataManager::RandomNoWait);
    std::vector<GameboardModel::State> atSearch;
    // Records the board's state at the moment the search is asked for. If the search came first,
    // the list would hold the main state instead.
    CreateGamePopup::GetLinks().createNoWaitRandomGame = [this, &atSearch] {
        atSearch.push_back(Board()->getState());
    };
    CreateGamePopup* popup = OpenCreateGame();
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(popup->getQuickMatchRowTag(), kActionRowBody, nullptr, nullptr);
    // A list of one entry also proves that the search was asked for only once.
    EXPECT_EQ(atSearch, std::vector<GameboardModel::State>{GameboardModel::STATE_GAME_START});
    EXPECT_EQ(Model::sharedModel()->get<GameStartModel>(Model::GAME_START)->getMode(), 1);
    EXPECT_EQ(Over(), nullptr);
    // The random type lives in a singleton, so it is set back for the tests that follow.
    GameDataManager::GetInstance()->SetRandomType(GameDataManager::RandomWaiting);
}

}  // namespace
}  // namespace gametest
