// The coin shop reached from the real main screen after a login on the loopback server: the title
// bar's coin "+" and the out-of-coins popup's yes open it over the main screen with the server's
// coin packs, back returns in one step (closing an out-of-coins popup on the way), and each entry is
// counted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "Catalogue.h"
#include "CoinScreenController.h"
#include "CoinShopMenu.h"
#include "CoinShopScene.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "GetCoins.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "ProductManager.h"
#include "RefreshRewardAdEvent.h"
#include "SalesManager.h"
#include "StandInVideos.h"
#include "StoreHandOff.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/BaseScene.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

class CoinShopTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        // The background atlas, as the application's asset load adds it.
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("BGAtlas.plist");
        ScreenManager::sharedManager()->registerScreen(ScreenID::COIN_SHOP, &CoinShopScene::createScreen);
        Board()->setController(GameboardModel::STATE_COIN_SHOP, new CoinScreenController());
        LogIn();
        CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    void TearDown() override {
        TakeStoreHandOff();
        SalesManager::GetInstance()->Reset();
        CurrencyConfig::Reset();
        XTracker::GetTracker()->ClearLoggedCounts();
        MainScreenFixture::TearDown();
    }
    CoinShopScene* Shop() const { return dynamic_cast<CoinShopScene*>(TopScreen()); }
    void TapOn(cocos2d::Node* node) {
        const cocos2d::Vec2 centre = CentreOf(node);
        Tap(centre.x, centre.y);
    }
    int ShopEntriesCounted() const {
        int entries = 0;
        for (const XTracker::CountCall& call : XTracker::GetTracker()->GetLoggedCounts())
            entries += call.counter == "flows" && call.phylum == "get_coins" ? 1 : 0;
        return entries;
    }
    // The price texts of the shop's buttons, in row order.
    std::vector<std::string> Prices() const {
        std::vector<std::string> prices;
        CoinShopMenu* menu = Shop() ? Shop()->getCoinMenu() : nullptr;
        if (menu == nullptr) return prices;
        for (cocos2d::Node* item : menu->getMenu()->getChildren()) {
            for (cocos2d::Node* row : item->getChildren()) {
                cocos2d::Node* button = row->getChildByName(BaseMenu::kButtonChildName);
                if (button == nullptr) continue;
                for (cocos2d::Node* child : button->getChildren())
                    if (auto* label = dynamic_cast<cocos2d::Label*>(child))
                        prices.push_back(label->getString());
            }
        }
        return prices;
    }
    static cocos2d::Node* BuyCoinsPopup() {
        return cocos2d::Director::getInstance()->getRunningScene()->getChildByName(
            BaseScene::kBuyCoinPopupName);
    }
};

TEST_F(CoinShopTest, TheCoinPlusOpensTheShopWithTheServersPacksAndBackReturnsToTheMainScreen) {
    TapOn(Main()->getTitleBar()->getCoinPlusButton());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_COIN_SHOP);
    ASSERT_NE(Shop(), nullptr);
    EXPECT_EQ(Prices(), (std::vector<std::string>{"1.99 USD", "4.99 USD", "12.99 USD"}));
    EXPECT_EQ(ShopEntriesCounted(), 1);
    TapOn(Shop()->getBaseScene()->getTitleBar()->getBackButton());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(TopScreen(), Main());
    // Each entry counts.
    TapOn(Main()->getTitleBar()->getCoinPlusButton());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(ShopEntriesCounted(), 2);
}

// The out-of-coins popup's yes opens the coin shop over the screen it was on; back there closes a
// popup still up and returns in the same step.
TEST_F(CoinShopTest, OutOfCoinsYesOpensTheShopAndBackClosesAPopupAndLeavesInOneStep) {
    GetCoins* popup = GetCoins::create();
    ASSERT_NE(popup, nullptr);
    cocos2d::Director::getInstance()->getRunningScene()->addChild(popup, BaseScene::kBuyCoinPopupZOrder,
                                                                  BaseScene::kBuyCoinPopupName);
    stepFrame();
    stepFrame();
    TapOn(popup->getPopupBuilder()->GetYesButton());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(BuyCoinsPopup(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_COIN_SHOP);
    ASSERT_NE(Shop(), nullptr);

    Shop()->getBaseScene()->showBuyCoinsPopup(nullptr);
    ASSERT_NE(BuyCoinsPopup(), nullptr);
    Shop()->backButtonHandler(nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(BuyCoinsPopup(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(TopScreen(), Main());
}

// The stand-in's videos loaded at the login, as the server's configuration switches them on.
class CoinShopVideoTest : public CoinShopTest {
protected:
    CoinShopVideoTest() : answer("CC_ADS", "complete"), loadAtOnce("CC_ADS_LOAD_SECONDS", "0") {}
    void Configure(gameserver::Options& options) override {
        options.notificationsJson = StandInVideos::kNotifications;
    }

    ScopedEnv answer;
    ScopedEnv loadAtOnce;
};

// A coin video played from the shop's own video row and paid by the server rebuilds the menu, without
// the row while no further video is ready; a reward of another kind leaves the menu as it is.
TEST_F(CoinShopVideoTest, ACoinVideoRewardRebuildsTheMenu) {
    TapOn(Main()->getTitleBar()->getCoinPlusButton());
    ASSERT_TRUE(Settled());
    ASSERT_NE(Shop(), nullptr);
    CoinShopMenu* before = Shop()->getCoinMenu();
    ASSERT_EQ(Prices().size(), 4u) << "the video row and three packs";
    RefreshRewardAdEvent other(1);
    EventManager::GetInstance()->FireEvent(&other);
    stepFrame();
    EXPECT_EQ(Shop()->getCoinMenu(), before) << "a bomb reward";
    cocos2d::Node* videoButton = nullptr;
    for (cocos2d::Node* item : before->getMenu()->getChildren())
        for (cocos2d::Node* row : item->getChildren())
            if (cocos2d::Node* found = row->getChildByName(BaseMenu::kButtonChildName); found && !videoButton)
                videoButton = found;
    ASSERT_NE(videoButton, nullptr);
    // The next video takes an hour to load.
    ScopedEnv slowReload("CC_ADS_LOAD_SECONDS", "3600");
    const int coins = CurrencyManager::GetInstance()->getCoinCount();
    TapOn(videoButton);
    stepFrame();
    EXPECT_EQ(StandInVideos::Playing(), 1);
    ASSERT_TRUE(
        PumpUntil([this, before] { return Shop() != nullptr && Shop()->getCoinMenu() != before; }, 900));
    EXPECT_EQ(Prices(), (std::vector<std::string>{"1.99 USD", "4.99 USD", "12.99 USD"}));
    EXPECT_TRUE(
        PumpUntil([coins] { return CurrencyManager::GetInstance()->getCoinCount() == coins + 5; }, 120));
}

// No on the out-of-coins popup zooms the card away in a tenth of a second, then the popup is gone and
// the main screen stays.
TEST_F(CoinShopTest, OutOfCoinsNoZoomsAwayAndStays) {
    GetCoins* popup = GetCoins::create();
    ASSERT_NE(popup, nullptr);
    cocos2d::Director::getInstance()->getRunningScene()->addChild(popup, BaseScene::kBuyCoinPopupZOrder,
                                                                  BaseScene::kBuyCoinPopupName);
    stepFrame();
    stepFrame();
    TapOn(popup->getPopupBuilder()->GetNoButton());
    EXPECT_NE(BuyCoinsPopup(), nullptr) << "still zooming away";
    for (int frame = 0; frame < 9; ++frame) stepFrame();
    EXPECT_EQ(BuyCoinsPopup(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(TopScreen(), Main());
}

// While a sale is shown the coin shop lists the sale's pack with its regular price struck through and
// the sale price beside; its button hands the sale version to the store.
TEST_F(CoinShopTest, DuringASaleThePackOnSaleShowsBothPricesAndSellsItsSaleVersion) {
    UserManager::GetInstance()->GetLocalUserData()->SetLastPaidTimeStamp(0);
    std::string products = gameserver::Catalogue::DefaultProducts();
    products.pop_back();
    rapidjson::Document section;
    ASSERT_TRUE(cocos2d::JsonReader::parse(
        products + R"(,"SalesData":{"EnabledForIOS":1,"Type":"discount"}})", section));
    ProductManager::GetInstance()->ParseProductsJson(section);
    ASSERT_TRUE(SalesManager::GetInstance()->CanShowSales());
    SalesManager::GetInstance()->IgnoreSalesIntro();
    TapOn(Main()->getTitleBar()->getCoinPlusButton());
    ASSERT_TRUE(Settled());
    ASSERT_NE(Shop(), nullptr);
    EXPECT_EQ(Prices(), (std::vector<std::string>{"1.99 USD", "$ 0.99"}));
    cocos2d::Node* button = nullptr;
    for (cocos2d::Node* item : Shop()->getCoinMenu()->getMenu()->getChildren())
        for (cocos2d::Node* row : item->getChildren())
            if (cocos2d::Node* found = row->getChildByName(BaseMenu::kButtonChildName)) button = found;
    ASSERT_NE(button, nullptr);
    int strikes = 0;
    for (cocos2d::Node* child : button->getChildren())
        strikes += dynamic_cast<cocos2d::DrawNode*>(child) ? 1 : 0;
    EXPECT_EQ(strikes, 1);
    TapOn(button);
    EXPECT_EQ(TakeStoreHandOff(), "coins_100_sale");
}

}  // namespace
}  // namespace gametest
