// The coin shop's list over the bundle's art, on shop pages of several window sizes: what each row shows
// as a player reads it, where its price button lies, and what a tap on it hands to the store.
#include "CoinShopMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShopMenuFixture.h"
#include "StandInVideos.h"
#include "StoreHandOff.h"

using namespace cocos2d;

namespace {

constexpr char kPacks[] = R"({"Coins":[
    {"ProductID":{"ios":"coins_100"},"SalesProductID":{"ios":"coins_100_sale"},"Price":199,"SalesPrice":99,
     "Quantity":100,"Icon":0,"ProductName":{"en":"100 Coins","en_us":"100 Coins"},
     "Callout":{"en_us":"A handful"},"SalesCallout":{"en_us":"Half off"},"SalesAvailable":true},
    {"ProductID":{"ios":"coins_1000"},"Price":1000,"Quantity":1000,"Icon":2,
     "ProductName":{"en":"1000 Coins","en_us":"1000 Coins"},"Callout":{"en_us":"A chest"}}]})";

class CoinShopMenuTest : public shoptest::ShopMenuFixture {
protected:
    void SetUp() override {
        ShopMenuFixture::SetUp();
        CurrencyConfig::init(kPacks);
    }
    void TearDown() override {
        gametest::TakeStoreHandOff();
        ShopMenuFixture::TearDown();
    }
    // A tap at a world point; what it handed to the store is noted in handed.
    void TapAndNote(const Vec2& point) {
        TapWorld(point);
        if (const std::string id = gametest::TakeStoreHandOff(); !id.empty()) handed.push_back(id);
    }

    // A shop page holding a new menu at the top of its list.
    void Open() { menu = OpenPage<CoinShopMenu>(); }
    // The rows that carry a record, in order.
    std::vector<Sprite*> PackRows() const { return RecordRows(menu); }

    CoinShopMenu* menu = nullptr;
    std::vector<std::string> handed;
};

// Without a sale each pack's button reads its price in dollars; the row is three first lines tall and
// its button, inside the row, ends a tenth of its width before the row's right end (the last row one
// corner further left, under its rounded corners). Only the last row is rounded and no separator follows it.
TEST_P(CoinShopMenuTest, EachPackShowsItsPriceOnAButtonAtTheRowsRightEnd) {
    Open();
    const std::vector<Sprite*> rows = PackRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(TextsOf(Button(rows[0])), std::vector<std::string>{"1.99 USD"});
    EXPECT_EQ(TextsOf(Button(rows[1])), std::vector<std::string>{"10 USD"});
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool last = i + 1 == rows.size();
        const std::vector<Node*> edges = EdgePieces(rows[i]);
        EXPECT_EQ(edges.empty(), !last) << "row " << i;
        Label* line1 = nullptr;
        for (Node* child : rows[i]->getChildren())
            if (auto* label = dynamic_cast<Label*>(child); label && !line1) line1 = label;
        ASSERT_NE(line1, nullptr);
        EXPECT_FLOAT_EQ(rows[i]->getContentSize().height, std::floor(3 * line1->getContentSize().height));
        const float corner = last ? edges.front()->getContentSize().width : 0;
        EXPECT_FLOAT_EQ(
            Button(rows[i])->getPositionX(),
            std::floor(RowWidth() - 1.1f * Button(rows[i])->getBoundingBox().size.width) - corner);
        EXPECT_LT(Button(rows[i])->getBoundingBox().size.height, rows[i]->getContentSize().height);
    }
    // Header, pack, two separator lines, pack: nothing after the last pack.
    EXPECT_EQ(menu->getMenu()->getChildren().size() - 3, 5u) << "the shadow frame's three pieces aside";
    // Every button lies inside what the window shows.
    const Rect window(director()->getVisibleOrigin(), director()->getVisibleSize());
    for (Sprite* row : rows) EXPECT_TRUE(window.containsPoint(WorldCentre(Button(row))));
}

// A tap on the price button hands the pack to the store and counts the click; a tap on the row's text
// buys nothing.
TEST_P(CoinShopMenuTest, OnlyATapOnThePriceButtonBuys) {
    Open();
    const std::vector<Sprite*> rows = PackRows();
    ASSERT_EQ(rows.size(), 2u);
    const Vec2 text = rows[0]->convertToWorldSpace(
        Vec2(rows[0]->getContentSize().width * 0.3f, rows[0]->getContentSize().height / 2));
    TapAndNote(text);
    EXPECT_TRUE(handed.empty());
    TapAndNote(WorldCentre(Button(rows[1])));
    EXPECT_EQ(handed, std::vector<std::string>{"coins_1000"});
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts()[0].kingdom, "coin_store");
}

// A ready coin video adds its row on top, with its separator; tapping it plays the video and opens no
// popup.
TEST_P(CoinShopMenuTest, AReadyVideoAddsItsRowWhichPlaysTheVideo) {
    gametest::StandInVideos videos;
    stepFrame();
    stepFrame();
    Open();
    const std::vector<Sprite*> rows = PackRows();
    ASSERT_EQ(rows.size(), 3u);
    TapAndNote(WorldCentre(Button(rows[0])));
    EXPECT_EQ(gametest::StandInVideos::Playing(), 1);
    EXPECT_FALSE(gametest::StandInVideos::Ready("coin")) << "the coin video plays";
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName), nullptr);
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts()[0].kingdom, "coinvideo");
}

// Pack names of any length (the catalogue bounds none) end before the price button, inside their row, and
// the price on the button is whole.
TEST_P(CoinShopMenuTest, LongPackNamesEndBeforeTheWholePrice) {
    const std::string name72(72, 'W');
    const std::string name2000(2000, 'n');
    CurrencyConfig::init(R"({"Coins":[
        {"ProductID":{"ios":"coins_100"},"Price":199,"Quantity":100,"Icon":0,
         "ProductName":{"en":")" + name72 + R"(","en_us":")" + name72 + R"("},"Callout":{"en_us":"A handful"}},
        {"ProductID":{"ios":"coins_1000"},"Price":1000,"Quantity":1000,"Icon":2,
         "ProductName":{"en":")" + name2000 + R"(","en_us":")" + name2000 + R"("},"Callout":{"en_us":"A chest"}}]})");
    Open();
    const std::vector<Sprite*> rows = PackRows();
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Rect row = WorldBox(rows[i]);
        const Rect button = WorldBox(Button(rows[i]));
        for (Node* child : rows[i]->getChildren()) {
            auto* line = dynamic_cast<Label*>(child);
            if (!line || line->getString().empty()) continue;
            const Rect text = WorldBox(line);
            EXPECT_LT(text.getMaxX(), button.getMinX()) << line->getString().substr(0, 12);
            EXPECT_GE(text.getMinX(), row.getMinX());
        }
        for (Node* child : Button(rows[i])->getChildren()) {
            auto* price = dynamic_cast<Label*>(child);
            if (!price) continue;
            const Rect text = WorldBox(price);
            EXPECT_GE(text.getMinX(), button.getMinX()) << price->getString();
            EXPECT_LE(text.getMaxX(), button.getMaxX()) << price->getString();
        }
        EXPECT_EQ(TextsOf(Button(rows[i])), std::vector<std::string>{i == 0 ? "1.99 USD" : "10 USD"});
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CoinShopMenuTest, ::testing::ValuesIn(shoptest::kShopWindows),
                         shoptest::ShopWindowName);

struct IconCase {
    int icon;
    const char* picture;
};

class CoinIconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(CoinIconTest, ThePackShowsThePictureOfItsNumber) {
    EXPECT_EQ(getCoinIcon(GetParam().icon), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, CoinIconTest,
    ::testing::Values(IconCase{0, "icon_coin_amount1.png"}, IconCase{4, "icon_coin_amount1.png"},
                      IconCase{-1, "icon_coin_amount1.png"}, IconCase{1, "icon_coin_amount2.png"},
                      IconCase{2, "icon_coin_amount3.png"}, IconCase{3, "icon_coin_amount4.png"}),
    [](const ::testing::TestParamInfo<IconCase>& info) {
        return "Icon" + std::string(info.param.icon < 0 ? "Minus" : "") +
               std::to_string(std::abs(info.param.icon));
    });

}  // namespace
