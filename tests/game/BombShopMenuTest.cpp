// The bomb shop's list over the bundle's art at several window sizes: what each pack row shows, where
// its button lies, and what a tap on it buys.
#include "BombShopMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EventManager.h"
#include "LocalizationManager.h"
#include "ShopMenuFixture.h"
#include "StandInVideos.h"
#include "StoreFixture.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "engine/network/NetworkTestSupport.h"

using namespace cocos2d;

namespace {

constexpr char kBombPacks[] = R"({"Bombs":[
    {"ProductID":101,"Price":25,"Quantity":3,"ProductName":{"en":"3 Bombs"},"Callout":{"en":"A few"}},
    {"ProductID":103,"Price":0,"Quantity":1,"ProductName":{"en":"Gift"}},
    {"ProductID":104,"Price":40,"Quantity":9,
     "ProductName":{"en":"Nine bombs packed in a crate far too long for any row of any shop at all"}}]})";

std::string FreeCostText() {
    return LocalizationManager::GetInstance()->GetLanguageString("coin_shop_menu.free_cost");
}

class BombShopMenuTest : public shoptest::ShopMenuFixture {
protected:
    void SetUp() override {
        ShopMenuFixture::SetUp();
        CurrencyConfig::init(kBombPacks);
        // No server here: a purchase that goes out is noted by its busy overlay's absence of coins. It
        // goes to a closed local port, so that it ends at once instead of waiting on a name lookup.
        mainUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", "http://127.0.0.1:9/");
        dataUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", "http://127.0.0.1:9/");
        YondelServer::Init();
        CurrencyManager::GetInstance()->setCoinCount(0);
    }
    void TearDown() override {
        // A purchase still out would end in a later test.
        EXPECT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        CurrencyManager::GetInstance()->setCoinCount(0);
        ShopMenuFixture::TearDown();
        mainUrl.reset();
        dataUrl.reset();
        YondelServer::Init();
    }

    std::unique_ptr<gametest::ScopedEnv> mainUrl;
    std::unique_ptr<gametest::ScopedEnv> dataUrl;
};

// A priced pack's button shows the price and the small coin; the free pack "FREE" alone. Each row is
// 2.9 first lines tall, its button inside the row and inside the window; only the last row is rounded.
// A long name is squeezed to end before the button.
TEST_P(BombShopMenuTest, EachPackShowsItsPriceInCoinsOnAButtonItsNameEndsBefore) {
    auto* menu = OpenPage<BombShopMenu>();
    ASSERT_NE(menu, nullptr);
    const std::vector<Sprite*> rows = RecordRows(menu);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(TextsOf(Button(rows[0])), std::vector<std::string>{"25"});
    EXPECT_EQ(TextsOf(Button(rows[1])), std::vector<std::string>{FreeCostText()});
    EXPECT_EQ(TextsOf(Button(rows[2])), std::vector<std::string>{"40"});
    EXPECT_EQ(Button(rows[0])->getChildrenCount(), 2) << "the price and the coin";
    EXPECT_EQ(Button(rows[1])->getChildrenCount(), 1) << "the free text alone";
    const Rect window(director()->getVisibleOrigin(), director()->getVisibleSize());
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool last = i + 1 == rows.size();
        EXPECT_EQ(EdgePieces(rows[i]).empty(), !last) << "row " << i;
        Label* line1 = FirstLine(rows[i]);
        ASSERT_NE(line1, nullptr);
        EXPECT_FLOAT_EQ(rows[i]->getContentSize().height, std::floor(2.9f * line1->getContentSize().height));
        const Rect button = WorldBox(Button(rows[i]));
        EXPECT_TRUE(WorldBox(rows[i]).containsPoint(Vec2(button.getMidX(), button.getMidY())));
        EXPECT_TRUE(window.containsPoint(Vec2(button.getMidX(), button.getMidY())));
        EXPECT_LT(WorldBox(line1).getMaxX(), button.getMinX()) << "row " << i;
    }
}

// A tap on the button of a pack the player cannot pay opens one out-of-coins popup at Z order 6 over
// the running scene; a second shortfall adds none. The free pack goes to the purchase.
TEST_P(BombShopMenuTest, TooFewCoinsOpenOneOutOfCoinsPopupAndAFreePackStillBuys) {
    auto* menu = OpenPage<BombShopMenu>();
    ASSERT_NE(menu, nullptr);
    const std::vector<Sprite*> rows = RecordRows(menu);
    ASSERT_EQ(rows.size(), 3u);
    const Vec2 text = rows[0]->convertToWorldSpace(
        Vec2(rows[0]->getContentSize().width * 0.3f, rows[0]->getContentSize().height / 2));
    TapWorld(text);
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName), nullptr) << "beside the button";
    TapWorld(WorldCentre(Button(rows[0])));
    Node* popup = scene()->getChildByName(BaseScene::kBuyCoinPopupName);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), BaseScene::kBuyCoinPopupZOrder);
    page->showBuyCoinsPopup(nullptr);
    int popups = 0;
    for (Node* child : scene()->getChildren()) popups += child->getName() == BaseScene::kBuyCoinPopupName;
    EXPECT_EQ(popups, 1);
    popup->removeFromParent();

    XTracker::GetTracker()->ClearLoggedCounts();
    TapWorld(WorldCentre(Button(rows[1])));
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName), nullptr);
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts()[0].kingdom, "bomb_store");
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts()[0].phylum, "103");
    EXPECT_TRUE(CurrencyManager::GetInstance()->HasCallsOut()) << "the free pack went to the server";
    CurrencyManager::GetInstance()->Reset();
}

// A ready bomb video adds its row on top, reading one free bomb; its button plays the video and opens
// no popup.
TEST_P(BombShopMenuTest, AReadyVideoAddsItsRowWhichPlaysTheVideo) {
    gametest::StandInVideos videos;
    stepFrame();
    stepFrame();
    auto* menu = OpenPage<BombShopMenu>();
    ASSERT_NE(menu, nullptr);
    const std::vector<Sprite*> rows = RecordRows(menu);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(FirstLine(rows[0])->getString(),
              LocalizationManager::GetInstance()->GetLanguageString("bomb_shop_menu.free_bombs"));
    EXPECT_EQ(TextsOf(Button(rows[0])), std::vector<std::string>{FreeCostText()});
    TapWorld(WorldCentre(Button(rows[0])));
    EXPECT_EQ(gametest::StandInVideos::Playing(), 1);
    EXPECT_FALSE(gametest::StandInVideos::Ready("bomb")) << "the bomb video plays";
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName), nullptr);
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts()[0].kingdom, "bombvideo");
}

INSTANTIATE_TEST_SUITE_P(Windows, BombShopMenuTest, ::testing::ValuesIn(shoptest::kShopWindows),
                         shoptest::ShopWindowName);

}  // namespace
