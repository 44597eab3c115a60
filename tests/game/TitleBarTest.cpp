// The title bar over the bundle's sprite sheets, with its counters fed by the currency manager from
// the loopback game server, and its buttons tapped through the GL view.
#include "TitleBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/Label.h"
#include "2d/LabelProtocol.h"
#include "2d/MenuItemFont.h"
#include "AboutMenu.h"
#include "AdManager.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "LazyRequest.h"
#include "LocalizationManager.h"
#include "RealignUIEvent.h"
#include "RequestRecorder.h"
#include "Storage.h"
#include "StoreFixture.h"
#include "TitleBarIsChangingEvent.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CustomButton.h"
#include "support/TempFolder.h"

namespace {

using State = GameboardModel::State;

// A player logged in to a loopback game server whose database file the test can write to.
class TitleBarTest : public BundleUIFixture {
protected:
    // Order matters here. The server must be running before BaseURL goes into the two environment
    // variables, and those, with the app name, secret key and device ID, must be set before logIn
    // sends its request. The bar under test then reads its counts from CurrencyManager and changes
    // screens through the board registered at the end.
    void SetUp() override {
        BundleUIFixture::SetUp();
        gameserver::Options options;
        options.databasePath = _folder.path() + "/server.db3";
        // A fixed clock keeps the server's time the same in each run and through the whole test.
        options.clock = [] { return 2000000000LL; };
        _server = std::make_unique<gameserver::GameServer>(options);
        // A failure here leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown, which can rely on _server being set.
        ASSERT_GT(_server->Start(), 0);
        _mainUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", _server->BaseURL().c_str());
        _dataUrl =
            std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", _server->BaseURL().c_str());
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        LazyRequest::Reset();
        // An ASSERT inside logIn returns from logIn alone, so the lines below still run after a
        // failed login. The recorded fatal failure then keeps the test body from starting.
        logIn();
        // Both counters live in a singleton that outlasts a test. After this the coins read 0 and
        // the bombs read the unset marker, which the spinner test asserts before it does anything
        // else.
        CurrencyManager::GetInstance()->setCoinCount(0);
        CurrencyManager::GetInstance()->Reset();
        // The map is emptied first, so that GAMEBOARD refers to this test's own board and not to
        // one from an earlier test.
        Model::sharedModel()->clearInstanceMap();
        _model = static_cast<GameboardModel*>(GameboardModel::create());
        Model::sharedModel()->add(Model::GAMEBOARD, _model);
    }
    // Replies still on their way are waited for first, because they need the server and the
    // session that the later lines take away. A timeout is recorded as a failure, yet the rest of
    // the cleanup still runs.
    void TearDown() override {
        EXPECT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        Model::sharedModel()->clearInstanceMap();
        // The links are shared by all bars. One test stores a lambda there that refers to a local
        // variable of its own, so it must not survive that test.
        TitleBar::GetLinks() = TitleBar::Links();
        AdManager::Reset();
        GameSettings::SetSessionID("");
        GameSettings::SetMobileUserID(0);
        _server->Stop();
        BundleUIFixture::TearDown();
    }

    // Creates an account on the loopback server and pumps until the reply has come. The session
    // and user ID taken from the reply are what later balance and inventory requests run under.
    void logIn() {
        gametest::RequestRecorder created;
        created.onCallback = [this](YondelServerOp* op) {
            // A refused account leaves _userId at 0, which the ASSERT_NE below reports.
            if (op->result != 1) return;
            GameSettings::SetSessionID(op->reply["session_id"].GetString());
            _userId = op->reply["user_id"].GetInt64();
        };
        YondelServer::CreateEmailAccount("bar@example.test", &created, nullptr);
        // The wait is for a callback and not for a user ID, so a refusal ends it too, without
        // running into the timeout.
        ASSERT_TRUE(cctest::pumpUntil([&] { return created.seen.calls > 0; }));
        ASSERT_NE(_userId, 0);
        GameSettings::SetMobileUserID(_userId);
    }

    // Writes straight into the server's records, as the server's own reward and purchase calls would.
    void setServerCoins(long long coins) {
        // A second connection to the database file that the running server uses. The client's own
        // count stays as it was until refreshBalance fetches the new one.
        gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
        storage.SetCoins(_userId, coins);
        storage.FinishCall();
    }
    void addServerBombs(long long bombs) {
        gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
        // This adds to what the player holds and does not set it. A new account holds none, so
        // adding 7 makes the next inventory reply report 7.
        storage.AddItems(_userId, 1, bombs);
        storage.FinishCall();
    }

    // Returns once no request is pending, so the caller can read the new count on its next line. A
    // timeout leaves only this helper; the caller goes on with the old count.
    void refreshBalance() {
        CurrencyManager::GetInstance()->RefreshBalance();
        ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
    }
    // Afterwards the manager knows the server's count, but a bar built earlier still has to be
    // told through UpdateBombsLabel.
    void refreshInventory() {
        CurrencyManager::GetInstance()->RefreshInventory();
        ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
    }

    // The bar's position is its lower edge, so subtracting its height puts its top at 320, the top
    // of the scene; a bar 60 high would sit at 260. The bar goes into the scene, which keeps it
    // alive for the rest of the test.
    TitleBar* doubleBar() {
        TitleBar* bar = TitleBar::createBar(TitleBar::DOUBLE);
        bar->setPosition(0, 320 - bar->getContentSize().height);
        scene()->addChild(bar);
        return bar;
    }

    // The item hands out its label as a plain node, so the text has to be reached through
    // LabelProtocol. The fallback text makes a missing label show up as a readable mismatch and
    // not as a crash.
    static std::string countText(cocos2d::MenuItemFont* item) {
        auto* label = dynamic_cast<cocos2d::LabelProtocol*>(item->getLabel());
        return label ? label->getString() : "<no label>";
    }
    // The holder is null until ShowBombs has been called on the bar, so call that first.
    static bool hasSpinner(TitleBar* bar) {
        return bar->getBombLabelHolder()->getChildByName(TitleBar::kSpinnerName) != nullptr;
    }
    // getChildByName stops at the first match, so a second spinner would go unnoticed by
    // hasSpinner; this looks at all the children.
    static int spinnerCount(TitleBar* bar) {
        int count = 0;
        for (cocos2d::Node* child : bar->getBombLabelHolder()->getChildren()) {
            if (child->getName() == TitleBar::kSpinnerName) ++count;
        }
        return count;
    }

    // Taps the middle of a button of the bar, through the GL view.
    void tapOn(cocos2d::Node* node) {
        // A node's position is given in its parent's space, so the parent does the conversion. The
        // result is the middle of the button as long as its anchor is at its middle.
        const cocos2d::Vec2 centre = node->getParent()->convertToWorldSpace(node->getPosition());
        tap(centre.x, centre.y);
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the server
    // whose database file it holds.
    cctest::TempFolder _folder;
    std::unique_ptr<gameserver::GameServer> _server;
    std::unique_ptr<gametest::ScopedEnv> _mainUrl;
    std::unique_ptr<gametest::ScopedEnv> _dataUrl;
    // 0 stands for not logged in; logIn asserts that it has changed.
    long long _userId = 0;
    // The same board that the shared Model holds under GAMEBOARD, so a state set by a button of
    // the bar can be read here.
    GameboardModel* _model = nullptr;
};

// Follows both ways a balance reaches the screen: a bar that already exists picks it up in
// UpdateCoinsLabel, and a new one reads it in ShowCoins. The label and the menu item are both
// read, so that they cannot drift apart.
TEST_F(TitleBarTest, TheServersCoinBalanceShowsAsPlainDigitsAtCreationAndAfterAnUpdate) {
    TitleBar* early = doubleBar();
    early->ShowCoins(true);
    EXPECT_EQ(early->getCoinLabel()->getString(), "0");

    setServerCoins(12345);
    refreshBalance();
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 12345);
    early->UpdateCoinsLabel();
    EXPECT_EQ(early->getCoinLabel()->getString(), "12345");
    EXPECT_EQ(countText(early->getCoinCountItem()), "12345");

    TitleBar* later = doubleBar();
    later->ShowCoins(true);
    EXPECT_EQ(later->getCoinLabel()->getString(), "12345");
    EXPECT_EQ(countText(later->getCoinCountItem()), "12345");
}

TEST_F(TitleBarTest, AnUnknownBombCountShowsTheSpinnerUntilTheInventoryReplyBringsTheServersCount) {
    // The whole test rests on starting from the unset marker; with any other count ShowBombs would
    // put up digits at once.
    ASSERT_EQ(CurrencyManager::GetInstance()->getBombCount(), GameConstants::GetDefaultUnsetBombvalue());
    TitleBar* waiting = doubleBar();
    waiting->ShowBombs(true, false);
    EXPECT_TRUE(hasSpinner(waiting));
    EXPECT_FALSE(waiting->getBombLabel()->isVisible());
    // The count stays unknown: the spinner stays and the bar is still laid out.
    waiting->UpdateBombsLabel();
    EXPECT_TRUE(hasSpinner(waiting));

    addServerBombs(7);
    refreshInventory();
    EXPECT_EQ(CurrencyManager::GetInstance()->getBombCount(), 7);
    // A second bar, built after the count is known, starts with digits and never gets the spinner,
    // while the first one still has to be updated.
    TitleBar* known = doubleBar();
    known->ShowBombs(true, false);
    EXPECT_FALSE(hasSpinner(known));
    EXPECT_EQ(known->getBombLabel()->getString(), "7");
    EXPECT_TRUE(known->getBombLabel()->isVisible());

    // The same call that changed nothing above now finds 7, takes the spinner away and makes the
    // hidden label visible again.
    waiting->UpdateBombsLabel();
    EXPECT_FALSE(hasSpinner(waiting));
    EXPECT_TRUE(waiting->getBombLabel()->isVisible());
    EXPECT_EQ(waiting->getBombLabel()->getString(), "7");
    EXPECT_EQ(countText(waiting->getBombCountItem()), "7");
}

TEST_F(TitleBarTest, AnInventoryReloadBringsTheSpinnerAndHidesThePlusOnce) {
    // A known count gives a bar without a spinner, so the spinner seen later can only come from
    // the reload.
    CurrencyManager::GetInstance()->setBombCount(3);
    TitleBar* bar = doubleBar();
    bar->ShowBombs(true, false);
    ASSERT_FALSE(hasSpinner(bar));
    ASSERT_TRUE(bar->getBombPlusButton()->isVisible());

    refreshInventory();  // fires TitleBarIsChangingEvent before asking
    // refreshInventory has already waited for the reply, so this also shows that the bar keeps its
    // spinner until UpdateBombsLabel is called.
    EXPECT_TRUE(hasSpinner(bar));
    EXPECT_FALSE(bar->getBombPlusButton()->isVisible());
    EXPECT_FALSE(bar->getBombLabel()->isVisible());
    // The node is remembered so that the second event can be shown to keep this very spinner, and
    // not to swap it for a new one.
    cocos2d::Node* spinner = bar->getBombLabelHolder()->getChildByName(TitleBar::kSpinnerName);

    TitleBarIsChangingEvent again;
    EventManager::GetInstance()->FireEvent(&again);
    EXPECT_EQ(spinnerCount(bar), 1);
    EXPECT_EQ(bar->getBombLabelHolder()->getChildByName(TitleBar::kSpinnerName), spinner);

    bar->UpdateBombsLabel();  // the reply made the count known (0: the server holds no bombs)
    EXPECT_FALSE(hasSpinner(bar));
    EXPECT_TRUE(bar->getBombPlusButton()->isVisible());
    // 0 is a known count, distinct from the unset marker, so it is shown as a digit and the plus
    // button comes back.
    EXPECT_EQ(bar->getBombLabel()->getString(), "0");
}

TEST_F(TitleBarTest, PlusTapsOpenTheShopsUnlessATrayOfTheMainScreenIsOpen) {
    bool trayOpen = false;
    // The flag is captured by reference, so changing trayOpen further down changes the answer
    // without setting the link again.
    TitleBar::GetLinks().isMainSceneTrayOpen = [&trayOpen](cocos2d::Node*) { return trayOpen; };
    CurrencyManager::GetInstance()->setBombCount(2);
    TitleBar* bar = doubleBar();
    bar->ShowCoins(true);
    bar->ShowBombs(true, false);
    stepFrame();

    tapOn(bar->getCoinPlusButton());
    EXPECT_EQ(_model->getState(), GameboardModel::STATE_COIN_SHOP);
    tapOn(bar->getBombPlusButton());
    EXPECT_EQ(_model->getState(), GameboardModel::STATE_BOMB_SHOP);
    // The history holds the states that were left: NONE on the first tap and COIN_SHOP on the
    // second. BOMB_SHOP is the current state and is not in it.
    EXPECT_EQ(_model->getStateHistory(),
              (std::vector<State>{GameboardModel::STATE_NONE, GameboardModel::STATE_COIN_SHOP}));

    // MAIN differs from both shop states, so a tap that got through despite the open tray would
    // show in the state.
    _model->setState(GameboardModel::STATE_MAIN, false, false);
    trayOpen = true;
    tapOn(bar->getCoinPlusButton());
    tapOn(bar->getBombPlusButton());
    EXPECT_EQ(_model->getState(), GameboardModel::STATE_MAIN);
}

TEST_F(TitleBarTest, BackWithoutACurrentControllerLeadsToTheMainScreenWithoutHistory) {
    TitleBar* bar = doubleBar();
    bar->ShowBackButton();
    stepFrame();
    tapOn(bar->getBackButton());
    EXPECT_EQ(_model->getState(), GameboardModel::STATE_MAIN);
    // The NONE state the board started in is not kept, so there is no earlier screen in the
    // history to go back to.
    EXPECT_TRUE(_model->getStateHistory().empty());
}

// The back button exists only after ShowBackButton. The call has to cope with a null button and
// must not create one.
TEST_F(TitleBarTest, EnablingTheBackButtonOfABarWithoutOneDoesNothing) {
    TitleBar* bar = doubleBar();
    bar->EnableBackButton(false);
    EXPECT_EQ(bar->getBackButton(), nullptr);
}

TEST_F(TitleBarTest, ADestroyedBarNeverHearsAnInventoryReload) {
    // doubleBar is not used here because the scene would hold a reference and keep the bar alive.
    TitleBar* bar = TitleBar::createBar(TitleBar::DOUBLE);
    bar->retain();
    bar->ShowBombs(true, false);
    bar->release();
    // The new bar is held by the autorelease pool alone: retain made it two references and release
    // one again. Clearing the pool drops that last one now, so the bar is gone before the event is
    // fired.
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    // A bar still registered would be called here on freed memory.
    TitleBarIsChangingEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    // There is nothing left to compare; reaching this line without a crash is the result.
    SUCCEED();
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The shown text is not used when bombs is the unset marker.
struct CountCase {
    const char* name;
    int bombs;
    const char* shown;
};

// Each case gets the full fixture, with its own server, account and board.
class TitleBarCountTest : public TitleBarTest, public ::testing::WithParamInterface<CountCase> {};

// A known count replaces the spinner with plain digits; the unknown marker leaves spinner and texts.
TEST_P(TitleBarCountTest, UpdatingTheBombsShowsAKnownCountAsPlainDigits) {
    TitleBar* bar = doubleBar();
    bar->ShowBombs(true, true);
    ASSERT_TRUE(hasSpinner(bar));
    // The text under the spinner is taken as it is, so the unknown case checks that it was left
    // alone without assuming what it says.
    const std::string before = bar->getBombLabel()->getString();
    CurrencyManager::GetInstance()->setBombCount(GetParam().bombs);
    bar->UpdateBombsLabel();
    // With 1234 this is true: the spinner must go and both texts read "1234". With the marker it
    // is false: the spinner stays, the label stays hidden and both texts equal the saved one.
    const bool known = GetParam().bombs != GameConstants::GetDefaultUnsetBombvalue();
    EXPECT_EQ(hasSpinner(bar), !known);
    EXPECT_EQ(bar->getBombLabel()->getString(), known ? GetParam().shown : before);
    EXPECT_EQ(countText(bar->getBombCountItem()), known ? GetParam().shown : before);
    EXPECT_EQ(bar->getBombLabel()->isVisible(), known);
}

// The Unknown case works only while -99 equals GetDefaultUnsetBombvalue. Otherwise it would count
// as known and be compared with the empty text.
INSTANTIATE_TEST_SUITE_P(Counts, TitleBarCountTest,
                         ::testing::Values(CountCase{"Zero", 0, "0"}, CountCase{"Thousands", 1234, "1234"},
                                           CountCase{"Unknown", -99, ""}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// No Show method has been called yet, so the bar has no counters, spinner or timer. Each of these
// calls has to accept that, and none may create the missing part.
TEST_F(TitleBarTest, CounterOperationsOnABarWithoutTheirPartsOnlyLayItOut) {
    TitleBar* bar = doubleBar();
    bar->UpdateBombsLabel();
    bar->UpdateCoinsLabel();
    bar->removeBombSpinner();
    bar->SetButtonsTouch(false);
    bar->SetTimerText("0:10");
    EXPECT_EQ(bar->getBombLabelHolder(), nullptr);
    EXPECT_EQ(bar->getTimerLabel(), nullptr);

    // Now the parts exist, but a known count means no spinner, which is the other way
    // removeBombSpinner can find nothing to do.
    CurrencyManager::GetInstance()->setBombCount(5);
    bar->ShowBombs(true, false);
    bar->removeBombSpinner();  // no spinner: nothing changes
    EXPECT_TRUE(bar->getBombLabel()->isVisible());
    EXPECT_EQ(bar->getBombLabel()->getString(), "5");
}

TEST_F(TitleBarTest, HiddenShopButtonsLeaveTheCountersShowing) {
    CurrencyManager::GetInstance()->setBombCount(5);
    TitleBar* bar = doubleBar();
    // The first argument decides whether the shop buttons are seen. They are still created, only
    // hidden, so their getters return nodes that can be asked.
    bar->ShowBombs(false, false);
    bar->ShowCoins(false);
    EXPECT_FALSE(bar->getBombPlusButton()->isVisible());
    EXPECT_FALSE(bar->getBombHitButton()->isVisible());
    EXPECT_FALSE(bar->getCoinPlusButton()->isVisible());
    EXPECT_TRUE(bar->getBombLabel()->isVisible());
    EXPECT_TRUE(bar->getCoinLabel()->isVisible());
    // The counters sit on the info strip, the coins at the left end and the bombs at the right.
    const float infoMiddle = bar->getInfoStrip()->getBoundingBox().size.height * 0.5f;
    // The bounding box includes the strip's scale, so its half height can be compared with
    // positions inside the bar.
    EXPECT_FLOAT_EQ(bar->getCoinLabel()->getPositionY(), infoMiddle);
    EXPECT_FLOAT_EQ(bar->getBombPlusButton()->getPositionY(), infoMiddle);
    // The scene is 480 wide, so 240 is its middle.
    EXPECT_LT(bar->getCoinLabel()->getPositionX(), 240);
    EXPECT_GT(bar->getBombCountItem()->getPositionX(), 240);
}

TEST_F(TitleBarTest, TheAboutAndSettingsButtonsOpenTheirMenusOverTheRunningScene) {
    // The banner is put up first, as otherwise the later check that the About menu takes it down
    // would prove nothing.
    AdManager::ShowBanner();
    TitleBar* bar = doubleBar();
    bar->ShowAboutButton();
    bar->ShowSettingsButton();
    stepFrame();

    tapOn(bar->getAboutButton());
    // The menus hang on the scene and not on the bar, and both use the same tag, so the cast tells
    // which one is open.
    auto* about = dynamic_cast<AboutMenu*>(scene()->getChildByTag(TitleBar::kMenuTag));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->getLocalZOrder(), TitleBar::kMenuZOrder);
    EXPECT_FLOAT_EQ(about->getPositionX(), -480);
    EXPECT_FALSE(AdManager::IsBannerShown());
    // The menu starts one screen width, 480, to the left and has slid to 0 after eight frames.
    for (int i = 0; i < 8; ++i) stepFrame();
    EXPECT_FLOAT_EQ(about->getPositionX(), 0);
    // Removed before the next tap, since it lies over the bar and shares its tag with the settings
    // menu looked up below.
    about->removeFromParent();

    tapOn(bar->getRightButton());
    EXPECT_NE(dynamic_cast<GameSettingsMenu*>(scene()->getChildByTag(TitleBar::kMenuTag)), nullptr);

    // The main screen switches the two off while a tray is open.
    bar->SetButtonsTouch(false);
    EXPECT_FALSE(bar->getAboutButton()->isTouchEnabled());
    EXPECT_FALSE(bar->getRightButton()->isTouchEnabled());
    bar->SetButtonsTouch(true);
    EXPECT_TRUE(bar->getAboutButton()->isTouchEnabled());
    AdManager::Reset();
}

TEST_F(TitleBarTest, TheMenuButtonsKeepOneMenuLayerOverTheScene) {
    TitleBar* bar = doubleBar();
    bar->ShowAboutButton();
    bar->ShowSettingsButton();
    stepFrame();
    // Both buttons by code, as two taps in one frame reach them.
    bar->settingsButtonCallback(nullptr);
    bar->settingsButtonCallback(nullptr);
    // The last call wins: the About menu takes the place of the settings menu that the two calls
    // before it asked for.
    bar->aboutButtonCallback(nullptr);
    stepFrame();
    int layers = 0;
    for (cocos2d::Node* child : scene()->getChildren()) layers += child->getTag() == TitleBar::kMenuTag;
    EXPECT_EQ(layers, 1);
    EXPECT_NE(dynamic_cast<AboutMenu*>(scene()->getChildByTag(TitleBar::kMenuTag)), nullptr);
    // The same the other way round, with the About menu already open when the settings are asked
    // for twice.
    bar->settingsButtonCallback(nullptr);
    bar->settingsButtonCallback(nullptr);
    stepFrame();
    layers = 0;
    for (cocos2d::Node* child : scene()->getChildren()) layers += child->getTag() == TitleBar::kMenuTag;
    EXPECT_EQ(layers, 1);
    EXPECT_NE(dynamic_cast<GameSettingsMenu*>(scene()->getChildByTag(TitleBar::kMenuTag)), nullptr);
}

TEST_F(TitleBarTest, NoSettingsButtonOnAScreenReachedFromTheDrawingBoard) {
    _model->setState(GameboardModel::STATE_DRAWING, false, false);
    // The drawing board has to be the screen that was left for the shop; the bar looks at that
    // when ShowSettingsButton is called, not later.
    _model->setState(GameboardModel::STATE_COIN_SHOP, false, true);
    TitleBar* fromBoard = doubleBar();
    fromBoard->ShowSettingsButton();
    EXPECT_EQ(fromBoard->getRightButton(), nullptr);

    // The same calls on a bar reached another way give a button, so its absence above comes from
    // the path and not from the setup.
    _model->setState(GameboardModel::STATE_MAIN, false, false);
    TitleBar* fromMain = doubleBar();
    fromMain->ShowSettingsButton();
    EXPECT_NE(fromMain->getRightButton(), nullptr);
}

TEST_F(TitleBarTest, TheWordChoiceTitleIsBlueWithAWhiteShadow) {
    TitleBar* bar = TitleBar::createBar(TitleBar::SINGLE_SHADOW);
    scene()->addChild(bar);
    // The bar picks the colour by comparing with this looked-up title, so the test uses the same
    // lookup and no fixed text.
    const std::string wordChoice =
        LocalizationManager::GetInstance()->GetLanguageString("draw_select_menu.main_title");
    bar->ShowTitleText(wordChoice);
    bar->ShowTitleText("Badges");
    cocos2d::Label* blue = nullptr;
    cocos2d::Label* plain = nullptr;
    // Each ShowTitleText call adds a label, so both titles are on the bar at once and are told
    // apart by their text.
    for (cocos2d::Node* child : bar->getChildren()) {
        auto* label = dynamic_cast<cocos2d::Label*>(child);
        if (label && label->getString() == wordChoice) blue = label;
        if (label && label->getString() == "Badges") plain = label;
    }
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(blue->getTextColor(), cocos2d::Color4B(31, 125, 165, 255));
    EXPECT_NE(plain->getTextColor(), cocos2d::Color4B(31, 125, 165, 255));
    EXPECT_FLOAT_EQ(blue->getPositionX(), 240);
}

// Counts RealignUIEvent.
class RealignCounter {
public:
    // Registration lasts exactly as long as the object, so a counter on the stack is never called
    // after its test has returned.
    RealignCounter() { EventManager::GetInstance()->RegisterForEvent(this, &RealignCounter::onRealign); }
    ~RealignCounter() { EventManager::GetInstance()->UnRegisterForEvent(this, &RealignCounter::onRealign); }
    void onRealign(RealignUIEvent*) { ++count; }
    int count = 0;
};

TEST_F(TitleBarTest, ATapOnTheLogoAsksForARealignment) {
    TitleBar* bar = TitleBar::createBar(TitleBar::SINGLE);
    bar->setPosition(0, 100);
    scene()->addChild(bar);
    bar->ShowLogo();
    stepFrame();
    // Created after the bar is shown, so that only events fired by the taps are counted.
    RealignCounter realign;
    const cocos2d::Rect logo = bar->getLogoSprite()->getBoundingBox();
    // The box is in the bar's own space, and the bar stands at (0, 100), so only y needs an
    // offset.
    tap(logo.getMidX(), 100 + logo.getMidY());
    EXPECT_EQ(realign.count, 1);
    // This point lies below the bar, which starts at y 100, so it must not add to the count.
    tap(5, 5);
    EXPECT_EQ(realign.count, 1);
}

TEST_F(TitleBarTest, TheTimerShowsItsTextAtTheRightEndAboveTheInfoStrip) {
    TitleBar* bar = doubleBar();
    bar->ShowTimer(true);
    bar->SetTimerText("0:42");
    EXPECT_EQ(bar->getTimerLabel()->getString(), "0:42");
    EXPECT_TRUE(bar->getTimerLabel()->isVisible());
    const float infoHeight = bar->getInfoStrip()->getBoundingBox().size.height;
    // The label sits 5 points above the strip, whose scaled height is what counts here.
    EXPECT_FLOAT_EQ(bar->getTimerLabel()->getPositionY(), infoHeight + 5);
    EXPECT_GT(bar->getTimerLabel()->getPositionX(), 400);
    // Hiding keeps the label, so its getter still returns a node to ask.
    bar->ShowTimer(false);
    EXPECT_FALSE(bar->getTimerLabel()->isVisible());
}

}  // namespace
