#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AppController.h"
#include "AppDelegate.h"
#include "BombShopScene.h"
#include "CreateGamePopup.h"
#include "EventManager.h"
#include "Game.h"
#include "GameSettings.h"
#include "LoginFixture.h"
#include "MainScene.h"
#include "NewsTrayContainer.h"
#include "PreLoginExperimentVariantEvent.h"
#include "StartGameMenu.h"
#include "StartupLog.h"
#include "StartupNotice.h"
#include "W2ETrayContainer.h"
#include "WordSelectNewScreen.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/AssetManager.h"
#include "game/FreshScreenStack.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/GameView.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/CreateUsernamePopup.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/LoginScene.h"
#include "game/view/screens/BlankScreen.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/linux/DisplayLink.h"
#include "support/InjectedInput.h"

namespace gametest {
namespace {

// The game as launched, with the desktop's Escape key pressed through the window input: the back
// handler of the screen on top runs.
class BackKeyTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        StartupLog::Clear();
        StartupNotice::Clear();
        Game::Reset();
        GameSettings::Shutdown();
        // The main screen's trays live between screens: each test makes them under its own director.
        NewsTrayContainer::releaseInstance();
        W2ETrayContainer::releaseInstance();
        UseFreshScreenStack(scene());
    }

    void TearDown() override {
        PumpUntil([] { return !ScreenManager::sharedManager()->getNavController()->isBusy(); });
        if (director()->getRunningScene()) AccountPopups::RemoveFromRunningScene();
        // The screens go with the test: a main screen left alive would answer the next test's events.
        ScreenManager::sharedManager()->getNavController()->setNode(BlankScreen::create(),
                                                                    NodeTransitionNone);
        ScreenManager::sharedManager()->clearScreen();
        NewsTrayContainer::releaseInstance();
        W2ETrayContainer::releaseInstance();
        if (app) director()->getScheduler()->unscheduleAllForTarget(app.get());
        app.reset();
        GameView::sharedView()->Reset();
        AssetManager::sharedAssetManager()->Reset();
        StartupNotice::Clear();
        cocos2d::DisplayLink::destroy();
        Game::Reset();
        LoginFixture::TearDown();
    }

    void Launch() {
        app = std::make_unique<AppDelegate>();
        AppController controller;
        controller.didFinishLaunching({}, [this]() -> cocos2d::GLView* { return glView(); });
        // The game scene takes over from the colour scene on the first frame.
        stepFrame();
    }

    // Launched with a stored account, settled on the main screen.
    void LaunchToMainScreen() {
        const Account account = MakeAccount("back@example.test");
        GameSettings::Init();
        StoreAccount(account);
        GameSettings::Shutdown();
        Launch();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(Settled());
        ASSERT_NE(dynamic_cast<MainScene*>(TopScreen()), nullptr);
    }

    bool Settled() {
        return PumpUntil([] {
            ScreenManager* screens = ScreenManager::sharedManager();
            return !screens->getNavController()->isBusy() && screens->pendingRequestCount() == 0;
        });
    }

    void PressBack() {
        cctest::InjectedInput(gl()).key(cocos2d::GLKey::Escape);
        stepFrame();
        stepFrame();
    }

    static cocos2d::Node* TopScreen() { return NavigationController::sharedController()->getCurrentNode(); }
    static cocos2d::Node* Over() {
        return cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10);
    }

    std::unique_ptr<AppDelegate> app;
};

TEST_F(BackKeyTest, AtTheRootMainScreenNothingHappens) {
    LaunchToMainScreen();
    cocos2d::Node* main = TopScreen();
    const std::vector<GameboardModel::State> history = Board()->getStateHistory();
    PressBack();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(TopScreen(), main);
    EXPECT_EQ(Board()->getStateHistory(), history);
    EXPECT_EQ(director()->getRunningScene(), GameView::sharedView()->scene);
}

TEST_F(BackKeyTest, APopupOverTheMainScreenClosesAndTheScreenStays) {
    LaunchToMainScreen();
    StartGameMenu* start = static_cast<MainScene*>(TopScreen())->getStartGameMenu();
    ASSERT_NE(start, nullptr);
    start->OnClickHandler(start->getRowTag(), kActionRowBody, nullptr, nullptr);
    ASSERT_NE(dynamic_cast<CreateGamePopup*>(Over()), nullptr);
    PressBack();
    EXPECT_EQ(Over(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_NE(dynamic_cast<MainScene*>(TopScreen()), nullptr);
}

TEST_F(BackKeyTest, AScreenPushedOverTheMainScreenGoesBack) {
    LaunchToMainScreen();
    const std::vector<GameboardModel::State> history = Board()->getStateHistory();
    Board()->setState(GameboardModel::STATE_WORD_SELECT, true, true);
    ASSERT_TRUE(Settled());
    ASSERT_NE(dynamic_cast<WordSelectNewScreen*>(TopScreen()), nullptr);
    PressBack();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_NE(dynamic_cast<MainScene*>(TopScreen()), nullptr);
    EXPECT_EQ(Board()->getStateHistory(), history);
}

// The bomb shop is pushed over the word choice: the key takes the player back to the screen before it,
// and that screen, whose own back handler would go on to the main screen, hears nothing.
TEST_F(BackKeyTest, TheBombShopGoesBackAndTheScreenUnderItHearsNothing) {
    LaunchToMainScreen();
    Board()->setState(GameboardModel::STATE_WORD_SELECT, true, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_BOMB_SHOP, true, true);
    ASSERT_TRUE(Settled());
    ASSERT_NE(dynamic_cast<BombShopScene*>(TopScreen()), nullptr);
    PressBack();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_WORD_SELECT);
    EXPECT_EQ(director()->getRunningScene(), GameView::sharedView()->scene);
    EXPECT_NE(dynamic_cast<WordSelectNewScreen*>(TopScreen()), nullptr);
}

// A slide under way drops the key: it would reach the screen that is leaving.
TEST_F(BackKeyTest, DuringASlideTheKeyIsDropped) {
    LaunchToMainScreen();
    Board()->setState(GameboardModel::STATE_WORD_SELECT, true, true);
    ASSERT_TRUE(NavigationController::sharedController()->isBusy());
    cctest::InjectedInput(gl()).key(cocos2d::GLKey::Escape);
    stepFrame();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_WORD_SELECT);
    EXPECT_NE(dynamic_cast<WordSelectNewScreen*>(TopScreen()), nullptr);
}

// The login screen's account popups, each with where the back key leads from it.
struct LoginBackCase {
    const char* name;
    // The popup over the login screen; null for none.
    cocos2d::Node* (*make)();
    bool toChoices;
    bool toCreation;
};

const LoginBackCase kLoginBackCases[] = {
    {"NoPopup", [] { return static_cast<cocos2d::Node*>(nullptr); }, false, false},
    {"CreationPopup", [] { return static_cast<cocos2d::Node*>(EmailCreatePopup::create()); }, true, false},
    {"LoginPopupFromTheChoices",
     [] {
         EmailLoginPopup* popup = EmailLoginPopup::create();
         popup->SetReturnToLogin(true);
         return static_cast<cocos2d::Node*>(popup);
     },
     true, false},
    {"LoginPopupFromTheCreationPopup", [] { return static_cast<cocos2d::Node*>(EmailLoginPopup::create()); },
     false, true},
    {"UserNamePopup", [] { return static_cast<cocos2d::Node*>(CreateUsernamePopup::create("name")); }, false,
     true},
};

class LoginBackKeyTest : public BackKeyTest, public ::testing::WithParamInterface<LoginBackCase> {};

TEST_P(LoginBackKeyTest, ThePopupClosesIntoTheChoicesOrTheCreationPopup) {
    Launch();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_LOGIN));
    ASSERT_TRUE(PumpUntil([this] { return !spinnerTexts.empty() && !SpinnerShown(); }));
    // The choices show once the experiments have answered too.
    PreLoginExperimentVariantEvent experiments;
    EventManager::GetInstance()->FireEvent(&experiments);
    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    ASSERT_TRUE(Settled());
    LoginScene* login = ShownLoginScene();
    cocos2d::Node* popup = GetParam().make();
    if (popup != nullptr) {
        // An account popup opens over hidden choices.
        login->hideLoginScene();
        AccountPopups::ShowOnRunningScene(popup);
    }
    PressBack();
    EXPECT_EQ(login->AreChoicesShown(), popup == nullptr || GetParam().toChoices);
    EXPECT_EQ(dynamic_cast<EmailCreatePopup*>(Over()) != nullptr, GetParam().toCreation);
    if (!GetParam().toCreation) {
        EXPECT_EQ(Over(), nullptr);
    }
    EXPECT_EQ(ShownLoginScene(), login);
}

INSTANTIATE_TEST_SUITE_P(Popups, LoginBackKeyTest, ::testing::ValuesIn(kLoginBackCases),
                         [](const ::testing::TestParamInfo<LoginBackCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
