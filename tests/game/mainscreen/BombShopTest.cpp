// The bomb shop reached from the real main screen after a login on the loopback server: bomb packs
// above colour packs, purchases on the server that happen once whatever the taps and the faults, the
// out-of-coins popup for a shortfall, and back to where the player was.

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "BombShopController.h"
#include "BombShopMenu.h"
#include "BombShopScene.h"
#include "BuyCoinEvent.h"
#include "Catalogue.h"
#include "ColorShopMenu.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameServer.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "RefreshRewardAdEvent.h"
#include "RequestRecorder.h"
#include "StandInVideos.h"
#include "TitleBar.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "base/Director.h"
#include "game/ui/CustomButton.h"
#include "game/view/BaseScene.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "ui/ScrollView.h"

namespace gametest {
namespace {

constexpr int kBombItem = 100;

class BombShopTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("BGAtlas.plist");
        ScreenManager::sharedManager()->registerScreen(ScreenID::BOMB_SHOP, &BombShopScene::createScreen);
        Board()->setController(GameboardModel::STATE_BOMB_SHOP, new BombShopController());
        LogIn();
        CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
    }
    void TearDown() override {
        CurrencyConfig::Reset();
        MainScreenFixture::TearDown();
    }
    static CurrencyManager* Currency() { return CurrencyManager::GetInstance(); }
    BombShopScene* Shop() const { return dynamic_cast<BombShopScene*>(TopScreen()); }
    void TapOn(cocos2d::Node* node) {
        const cocos2d::Vec2 centre = CentreOf(node);
        Tap(centre.x, centre.y);
    }
    bool OpenFromMain() {
        TapOn(Main()->getTitleBar()->getBombPlusButton());
        return Settled() && Shop() != nullptr;
    }
    // Coins granted on the server, and the balance read back.
    void StartWithCoins(int coins) {
        server->SetCoins(static_cast<long long>(GameSettings::GetMobileUserID()), coins);
        Currency()->RefreshBalance();
        ASSERT_TRUE(PumpUntil([coins] { return Currency()->getCoinCount() == coins; }));
    }
    std::map<int, int> ServerItems() {
        std::map<int, int> items;
        RequestRecorder inventory;
        inventory.onCallback = [&items](YondelServerOp* op) {
            if (op->result != 1 || !op->reply.HasMember("inventory_items")) return;
            for (const auto& item : op->reply["inventory_items"].GetArray())
                items[item["product_id"].GetInt()] += item["quantity"].GetInt();
        };
        YondelServer::LoadInventory(&inventory, nullptr);
        EXPECT_TRUE(PumpUntil([&inventory] { return inventory.seen.calls >= 1; }));
        return items;
    }
    long long ServerCoins() {
        long long coins = -1;
        RequestRecorder balance;
        balance.onCallback = [&coins](YondelServerOp* op) {
            if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard"))
                coins = op->reply["gc_mqhr_hard"].GetInt64();
        };
        YondelServer::GetCurrencyBalance(&balance, nullptr);
        EXPECT_TRUE(PumpUntil([&balance] { return balance.seen.calls >= 1; }));
        return coins;
    }
    bool Quiet() {
        return PumpUntil([] { return !Currency()->HasCallsOut(); }) && AwaitIdle();
    }
    // The price button of the bomb pack, or the row of the colour pack.
    cocos2d::Node* BombButton(int productId) const {
        for (cocos2d::Node* item : Shop()->getBombMenu()->getMenu()->getChildren()) {
            auto* record = static_cast<CurrencyConfig::CurrencyItemConfig*>(item->getUserData());
            if (record == nullptr || record->productId != productId) continue;
            for (cocos2d::Node* row : item->getChildren())
                if (cocos2d::Node* button = row->getChildByName(BaseMenu::kButtonChildName)) return button;
        }
        return nullptr;
    }
    // Scrolls the list to its end, where the colour packs are, and taps the pack's coin or check mark.
    void TapColourPack(int productId) {
        Shop()->getBaseScene()->getScrollView()->jumpToBottom();
        stepFrame();
        ASSERT_NE(ColourRow(productId), nullptr);
        TapOn(ColourRow(productId)->marker);
    }
    ColorShopMenu::RowRecord* ColourRow(int productId) const {
        if (Shop() == nullptr || Shop()->getColorMenu() == nullptr) return nullptr;
        for (cocos2d::Node* item : Shop()->getColorMenu()->getMenu()->getChildren()) {
            auto* record = static_cast<ColorShopMenu::RowRecord*>(item->getUserData());
            if (record != nullptr && record->pack != nullptr && record->pack->productId == productId)
                return record;
        }
        return nullptr;
    }
    // The colour pack's row shows the check mark and no price.
    bool ShowsOwned(int productId) const {
        ColorShopMenu::RowRecord* row = ColourRow(productId);
        cocos2d::SpriteFrame* check =
            cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("icon_check.png");
        return row != nullptr && row->marker != nullptr && check != nullptr &&
               row->priceLabel->getString().empty() && row->marker->getTextureRect().equals(check->getRect());
    }
    static int BuyCoinPopups() {
        int popups = 0;
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren())
            popups += child->getName() == BaseScene::kBuyCoinPopupName ? 1 : 0;
        return popups;
    }
    static cocos2d::Node* BuyCoinPopup() {
        return cocos2d::Director::getInstance()->getRunningScene()->getChildByName(
            BaseScene::kBuyCoinPopupName);
    }
};

// The bomb "+" opens the shop with bomb packs above colour packs and both counters; back returns to the
// main screen.
TEST_F(BombShopTest, TheBombPlusOpensBombPacksAboveColourPacksAndBackReturns) {
    ASSERT_TRUE(OpenFromMain());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BOMB_SHOP);
    ASSERT_NE(Shop()->getBombMenu(), nullptr);
    ASSERT_NE(Shop()->getColorMenu(), nullptr);
    EXPECT_GT(CentreOf(Shop()->getBombMenu()).y, CentreOf(Shop()->getColorMenu()).y);
    EXPECT_NE(Shop()->getBaseScene()->getTitleBar()->getBombLabel(), nullptr);
    EXPECT_NE(Shop()->getBaseScene()->getTitleBar()->getCoinLabel(), nullptr);
    TapOn(Shop()->getBaseScene()->getTitleBar()->getBackButton());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(TopScreen(), Main());
}

// Two taps on pack 101 within a tenth of a second buy it once: the busy overlay takes the second.
TEST_F(BombShopTest, TwoQuickTapsOnAPackBuyItOnce) {
    StartWithCoins(25);
    ASSERT_TRUE(OpenFromMain());
    server->ClearReceived();
    cocos2d::Node* button = BombButton(101);
    ASSERT_NE(button, nullptr);
    TapOn(button);
    TapOn(button);
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(Received("mobile_controller/product_purchase"), 1);
    EXPECT_EQ(Currency()->getCoinCount(), 5);
    EXPECT_EQ(ServerCoins(), 5);
    EXPECT_EQ(ServerItems()[kBombItem], 3);
    EXPECT_EQ(Currency()->getBombCount(), 3);
}

// With 10 coins pack 101 opens one out-of-coins popup at Z order 6; the first back closes it and
// stays, the second leaves the shop.
TEST_F(BombShopTest, AShortfallOpensOnePopupAndBackClosesItThenLeaves) {
    StartWithCoins(10);
    ASSERT_TRUE(OpenFromMain());
    TapOn(BombButton(101));
    ASSERT_EQ(BuyCoinPopups(), 1);
    EXPECT_EQ(BuyCoinPopup()->getLocalZOrder(), BaseScene::kBuyCoinPopupZOrder);
    Shop()->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(BuyCoinPopups(), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BOMB_SHOP);
    Shop()->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(TopScreen(), Main());
}

// A colour pack bought while its reply is lost on the way back: the pack is owned once and shows the
// check mark, and its price is taken once. A tap on it then sends nothing and opens no popup.
TEST_F(BombShopTest, AColourPackWhoseReplyIsLostIsOwnedOnceAndNotBoughtAgain) {
    StartWithCoins(100);
    ASSERT_TRUE(OpenFromMain());
    gameserver::Fault lost;
    lost.kind = gameserver::FaultKind::CarryOutThenDropReply;
    lost.path = "mobile_controller/product_purchase";
    server->GetFaults().Add(lost);
    TapColourPack(201);
    ASSERT_TRUE(Quiet());
    ASSERT_TRUE(PumpUntil([this] { return ShowsOwned(201); }, 600));
    EXPECT_EQ(ServerCoins(), 70);
    EXPECT_EQ(Currency()->getCoinCount(), 70);
    EXPECT_EQ(ServerItems()[201], 1);

    server->ClearReceived();
    TapColourPack(201);
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(Received("mobile_controller/product_purchase"), 0);
    EXPECT_EQ(BuyCoinPopups(), 0);
    EXPECT_EQ(Currency()->getCoinCount(), 70);
}

// Back while a colour purchase is out leaves the shop; the pack shows as owned on the next visit.
TEST_F(BombShopTest, BackWhileAColourPurchaseIsOutLeavesAndThePackIsOwnedOnReturn) {
    StartWithCoins(100);
    ASSERT_TRUE(OpenFromMain());
    // The server holds the purchase until the player has left.
    std::promise<void> left;
    std::shared_future<void> leftSeen = left.get_future().share();
    gameserver::Fault held;
    held.kind = gameserver::FaultKind::Hold;
    held.path = "mobile_controller/product_purchase";
    held.hold = [leftSeen] { leftSeen.wait(); };
    server->GetFaults().Add(held);
    TapColourPack(202);
    ASSERT_TRUE(Currency()->HasCallsOut());
    Shop()->backButtonHandler(nullptr);
    ASSERT_TRUE(PumpUntil([this] { return Board()->getState() == GameboardModel::STATE_MAIN; }));
    EXPECT_TRUE(Currency()->HasCallsOut());
    left.set_value();
    ASSERT_TRUE(Quiet());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(TopScreen(), Main());
    ASSERT_TRUE(OpenFromMain());
    EXPECT_TRUE(ShowsOwned(202));
    EXPECT_EQ(Currency()->getCoinCount(), 60);
}

// Out-of-coins news while the bomb shop is not shown (a word refresh on another screen) adds nothing
// over the running scene; while it is shown it adds one popup, and never a second.
TEST_F(BombShopTest, TheShopAnswersAShortfallOnlyWhileShownAndOnlyOnce) {
    ASSERT_TRUE(OpenFromMain());
    Shop()->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    BuyCoinEvent shortfall;
    EventManager::GetInstance()->FireEvent(&shortfall);
    EXPECT_EQ(BuyCoinPopups(), 0);
    ASSERT_TRUE(OpenFromMain());
    EventManager::GetInstance()->FireEvent(&shortfall);
    EventManager::GetInstance()->FireEvent(&shortfall);
    EXPECT_EQ(BuyCoinPopups(), 1);
}

// With an empty history back goes to the main screen.
TEST_F(BombShopTest, BackWithAnEmptyHistoryGoesToTheMainScreen) {
    ASSERT_TRUE(OpenFromMain());
    while (!Board()->getStateHistory().empty()) Board()->popPreviousState();
    Shop()->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

// The stand-in's videos loaded at the login, as the server's configuration switches them on.
class BombShopVideoTest : public BombShopTest {
protected:
    BombShopVideoTest() : answer("CC_ADS", "complete"), loadAtOnce("CC_ADS_LOAD_SECONDS", "0") {}
    void Configure(gameserver::Options& options) override {
        options.notificationsJson = StandInVideos::kNotifications;
    }

    ScopedEnv answer;
    ScopedEnv loadAtOnce;
};

// A bomb video played from the shop's own video row and paid by the server rebuilds the shop; a coin
// video reward leaves it as it is.
TEST_F(BombShopVideoTest, ABombVideoRewardRebuildsTheShop) {
    ASSERT_TRUE(OpenFromMain());
    BombShopMenu* before = Shop()->getBombMenu();
    RefreshRewardAdEvent coins(0);
    EventManager::GetInstance()->FireEvent(&coins);
    stepFrame();
    EXPECT_EQ(Shop()->getBombMenu(), before) << "a coin reward";
    cocos2d::Node* video = nullptr;
    for (cocos2d::Node* item : before->getMenu()->getChildren())
        for (cocos2d::Node* row : item->getChildren())
            if (cocos2d::Node* found = row->getChildByName(BaseMenu::kButtonChildName); found && !video)
                video = found;
    ASSERT_NE(video, nullptr);
    const int bombs = Currency()->getBombCount();
    TapOn(video);
    stepFrame();
    EXPECT_EQ(StandInVideos::Playing(), 1);
    ASSERT_TRUE(
        PumpUntil([this, before] { return Shop() != nullptr && Shop()->getBombMenu() != before; }, 900));
    EXPECT_EQ(BombButton(101) != nullptr, true);
    EXPECT_TRUE(PumpUntil([bombs] { return Currency()->getBombCount() == bombs + 1; }, 120));
}

}  // namespace
}  // namespace gametest
