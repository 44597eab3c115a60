// The title bar over the bundle's sprite sheets, with its counters fed by the currency manager from
// the loopback game server, and its buttons tapped through the GL view.
#include "TitleBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/Label.h"
#include "2d/LabelProtocol.h"
#include "2d/MenuItemFont.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "LazyRequest.h"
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
    void SetUp() override {
        BundleUIFixture::SetUp();
        gameserver::Options options;
        options.databasePath = _folder.path() + "/server.db3";
        options.clock = [] { return 2000000000LL; };
        _server = std::make_unique<gameserver::GameServer>(options);
        ASSERT_GT(_server->Start(), 0);
        _mainUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", _server->BaseURL().c_str());
        _dataUrl =
            std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", _server->BaseURL().c_str());
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        LazyRequest::Reset();
        logIn();
        CurrencyManager::GetInstance()->setCoinCount(0);
        CurrencyManager::GetInstance()->Reset();
        Model::sharedModel()->clearInstanceMap();
        _model = static_cast<GameboardModel*>(GameboardModel::create());
        Model::sharedModel()->add(Model::GAMEBOARD, _model);
    }
    void TearDown() override {
        EXPECT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        Model::sharedModel()->clearInstanceMap();
        TitleBar::GetLinks() = TitleBar::Links();
        GameSettings::SetSessionID("");
        GameSettings::SetMobileUserID(0);
        _server->Stop();
        BundleUIFixture::TearDown();
    }

    void logIn() {
        gametest::RequestRecorder created;
        created.onCallback = [this](YondelServerOp* op) {
            if (op->result != 1) return;
            GameSettings::SetSessionID(op->reply["session_id"].GetString());
            _userId = op->reply["user_id"].GetInt64();
        };
        YondelServer::CreateEmailAccount("bar@example.test", &created, nullptr);
        ASSERT_TRUE(cctest::pumpUntil([&] { return created.seen.calls > 0; }));
        ASSERT_NE(_userId, 0);
        GameSettings::SetMobileUserID(_userId);
    }

    // Writes straight into the server's records, as the server's own reward and purchase calls would.
    void setServerCoins(long long coins) {
        gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
        storage.SetCoins(_userId, coins);
        storage.FinishCall();
    }
    void addServerBombs(long long bombs) {
        gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
        storage.AddItems(_userId, 1, bombs);
        storage.FinishCall();
    }

    void refreshBalance() {
        CurrencyManager::GetInstance()->RefreshBalance();
        ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
    }
    void refreshInventory() {
        CurrencyManager::GetInstance()->RefreshInventory();
        ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
    }

    TitleBar* doubleBar() {
        TitleBar* bar = TitleBar::createBar(TitleBar::DOUBLE);
        bar->setPosition(0, 320 - bar->getContentSize().height);
        scene()->addChild(bar);
        return bar;
    }

    static std::string countText(cocos2d::MenuItemFont* item) {
        auto* label = dynamic_cast<cocos2d::LabelProtocol*>(item->getLabel());
        return label ? label->getString() : "<no label>";
    }
    static bool hasSpinner(TitleBar* bar) {
        return bar->getBombLabelHolder()->getChildByName(TitleBar::kSpinnerName) != nullptr;
    }
    static int spinnerCount(TitleBar* bar) {
        int count = 0;
        for (cocos2d::Node* child : bar->getBombLabelHolder()->getChildren()) {
            if (child->getName() == TitleBar::kSpinnerName) ++count;
        }
        return count;
    }

    // Taps the middle of a button of the bar, through the GL view.
    void tapOn(cocos2d::Node* node) {
        const cocos2d::Vec2 centre = node->getParent()->convertToWorldSpace(node->getPosition());
        tap(centre.x, centre.y);
    }

    cctest::TempFolder _folder;
    std::unique_ptr<gameserver::GameServer> _server;
    std::unique_ptr<gametest::ScopedEnv> _mainUrl;
    std::unique_ptr<gametest::ScopedEnv> _dataUrl;
    long long _userId = 0;
    GameboardModel* _model = nullptr;
};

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
    TitleBar* known = doubleBar();
    known->ShowBombs(true, false);
    EXPECT_FALSE(hasSpinner(known));
    EXPECT_EQ(known->getBombLabel()->getString(), "7");
    EXPECT_TRUE(known->getBombLabel()->isVisible());

    waiting->UpdateBombsLabel();
    EXPECT_FALSE(hasSpinner(waiting));
    EXPECT_TRUE(waiting->getBombLabel()->isVisible());
    EXPECT_EQ(waiting->getBombLabel()->getString(), "7");
    EXPECT_EQ(countText(waiting->getBombCountItem()), "7");
}

TEST_F(TitleBarTest, AnInventoryReloadBringsTheSpinnerAndHidesThePlusOnce) {
    CurrencyManager::GetInstance()->setBombCount(3);
    TitleBar* bar = doubleBar();
    bar->ShowBombs(true, false);
    ASSERT_FALSE(hasSpinner(bar));
    ASSERT_TRUE(bar->getBombPlusButton()->isVisible());

    refreshInventory();  // fires TitleBarIsChangingEvent before asking
    EXPECT_TRUE(hasSpinner(bar));
    EXPECT_FALSE(bar->getBombPlusButton()->isVisible());
    EXPECT_FALSE(bar->getBombLabel()->isVisible());
    cocos2d::Node* spinner = bar->getBombLabelHolder()->getChildByName(TitleBar::kSpinnerName);

    TitleBarIsChangingEvent again;
    EventManager::GetInstance()->FireEvent(&again);
    EXPECT_EQ(spinnerCount(bar), 1);
    EXPECT_EQ(bar->getBombLabelHolder()->getChildByName(TitleBar::kSpinnerName), spinner);

    bar->UpdateBombsLabel();  // the reply made the count known (0: the server holds no bombs)
    EXPECT_FALSE(hasSpinner(bar));
    EXPECT_TRUE(bar->getBombPlusButton()->isVisible());
    EXPECT_EQ(bar->getBombLabel()->getString(), "3");
}

TEST_F(TitleBarTest, PlusTapsOpenTheShopsUnlessATrayOfTheMainScreenIsOpen) {
    bool trayOpen = false;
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
    EXPECT_EQ(_model->getStateHistory(),
              (std::vector<State>{GameboardModel::STATE_NONE, GameboardModel::STATE_COIN_SHOP}));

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
    EXPECT_TRUE(_model->getStateHistory().empty());
}

TEST_F(TitleBarTest, EnablingTheBackButtonOfABarWithoutOneDoesNothing) {
    TitleBar* bar = doubleBar();
    bar->EnableBackButton(false);
    EXPECT_EQ(bar->getBackButton(), nullptr);
}

TEST_F(TitleBarTest, ADestroyedBarNeverHearsAnInventoryReload) {
    TitleBar* bar = TitleBar::createBar(TitleBar::DOUBLE);
    bar->retain();
    bar->ShowBombs(true, false);
    bar->release();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    // A bar still registered would be called here on freed memory.
    TitleBarIsChangingEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    SUCCEED();
}

}  // namespace
