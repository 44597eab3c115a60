// The colour shop's list over the bundle's art at several window sizes: where each pack's colours sit,
// what an owned pack shows, the title card, and that a tap anywhere on a row buys the pack.
#include "ColorShopMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuyCoinEvent.h"
#include "EventManager.h"
#include "LocalizationManager.h"
#include "ShopMenuFixture.h"
#include "game/view/panels/ColorSwatch1.h"

using namespace cocos2d;

namespace {

constexpr char kColourPacks[] = R"({"Colors":[
    {"ProductID":201,"Price":30,"Colors":["E53935","FDD835","1E88E5"],"Name":{"en":"Primary"},"Available":true},
    {"ProductID":202,"Price":40,"Colors":["8E24AA"],"Name":{"en":"Plum"},"Available":true}]})";

// Counts the out-of-coins news while it lives.
struct ShortfallCounter {
    ShortfallCounter() { EventManager::GetInstance()->RegisterForEvent(this, &ShortfallCounter::heard); }
    ~ShortfallCounter() { EventManager::GetInstance()->UnRegisterForEvent(this, &ShortfallCounter::heard); }
    void heard(BuyCoinEvent*) { ++count; }
    int count = 0;
};

class ColorShopMenuTest : public shoptest::ShopMenuFixture {
protected:
    void SetUp() override {
        ShopMenuFixture::SetUp();
        CurrencyConfig::init(kColourPacks);
        CurrencyManager::GetInstance()->Reset();
        CurrencyManager::GetInstance()->setCoinCount(0);
    }
    void TearDown() override {
        CurrencyManager::GetInstance()->Reset();
        ShopMenuFixture::TearDown();
    }
    // Marks the pack owned as an inventory reply would.
    static void Own(int productId) {
        rapidjson::Document item;
        item.Parse(("{\"product_id\":" + std::to_string(productId) + ",\"inventory_item_id\":7}").c_str());
        CurrencyManager::GetInstance()->ProcessInventoryUpdate(item);
    }
    static std::vector<ColorSwatch1*> Swatches(Node* row) {
        std::vector<ColorSwatch1*> swatches;
        for (Node* child : row->getChildren())
            if (auto* swatch = dynamic_cast<ColorSwatch1*>(child)) swatches.push_back(swatch);
        return swatches;
    }
    static ColorShopMenu::RowRecord* RecordOf(Sprite* row) {
        return static_cast<ColorShopMenu::RowRecord*>(row->getParent()->getUserData());
    }
    static bool ShowsFrame(Sprite* sprite, const char* frame) {
        SpriteFrame* expected = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        return sprite != nullptr && expected != nullptr && sprite->getTexture() == expected->getTexture() &&
               sprite->getTextureRect().equals(expected->getRect());
    }
};

// Three colours spread over seven tenths of the row from a tenth in, one colour sits a tenth in; the
// swatches lie in the row's lower part. The title card is 0.8 menu heights tall.
TEST_P(ColorShopMenuTest, SwatchesSpreadOverTheRowFromATenthIn) {
    auto* menu = OpenPage<ColorShopMenu>();
    ASSERT_NE(menu, nullptr);
    const std::vector<Sprite*> rows = RecordRows(menu);
    ASSERT_EQ(rows.size(), 2u);
    for (Sprite* row : rows) {
        const std::vector<ColorSwatch1*> swatches = Swatches(row);
        const float width = row->getContentSize().width;
        const float n = static_cast<float>(swatches.size());
        for (size_t i = 0; i < swatches.size(); ++i) {
            const float swatchWidth = swatches[i]->getContentSize().width;
            const float index = static_cast<float>(i);
            EXPECT_FLOAT_EQ(swatches[i]->getPositionX(), std::floor((index + 1) * 0.05f * swatchWidth +
                                                                    0.1f * width + index * 0.7f * width / n))
                << "swatch " << i;
            EXPECT_LT(swatches[i]->getPositionY(), row->getContentSize().height / 2);
        }
    }
    EXPECT_EQ(Swatches(rows[0]).size(), 3u);
    EXPECT_EQ(Swatches(rows[1]).size(), 1u);
    EXPECT_TRUE(EdgePieces(rows[0]).empty());
    EXPECT_FALSE(EdgePieces(rows[1]).empty()) << "the last row is rounded";
    // The title card: the row holding the title.
    Node* header = nullptr;
    Label* title = nullptr;
    for (Node* item : menu->getMenu()->getChildren())
        for (Node* row : item->getChildren())
            for (Node* child : row->getChildren())
                if (auto* label = dynamic_cast<Label*>(child);
                    label && !title && item->getUserData() == nullptr) {
                    header = row;
                    title = label;
                }
    ASSERT_NE(header, nullptr);
    EXPECT_FLOAT_EQ(header->getContentSize().height, std::floor(0.8f * DisplaySettings::MenuHeight));
    EXPECT_EQ(title->getString(),
              LocalizationManager::GetInstance()->GetLanguageString("color_shop_menu.title"));
    EXPECT_EQ(title->getShadowOffset(), Size(0, DisplaySettings::isIPad ? 0.1f : 0.5f));
}

// An owned pack shows the check mark and no price, and a tap on it buys nothing and opens no popup; a
// pack not owned shows its price with a coin, and a tap on its title or on a swatch goes to the
// purchase (here: too few coins, so the out-of-coins news).
TEST_P(ColorShopMenuTest, AnOwnedPackShowsACheckMarkAndAnyTapOnAnotherRowBuysIt) {
    Own(201);
    auto* menu = OpenPage<ColorShopMenu>();
    ASSERT_NE(menu, nullptr);
    const std::vector<Sprite*> rows = RecordRows(menu);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(ShowsFrame(RecordOf(rows[0])->marker, "icon_check.png"));
    EXPECT_EQ(RecordOf(rows[0])->priceLabel->getString(), "");
    EXPECT_TRUE(ShowsFrame(RecordOf(rows[1])->marker, "icon_coin_small.png"));
    EXPECT_EQ(RecordOf(rows[1])->priceLabel->getString(), "40");

    ShortfallCounter shortfalls;
    TapWorld(WorldCentre(RecordOf(rows[0])->marker));
    TapWorld(WorldCentre(FirstLine(rows[0])));
    EXPECT_EQ(shortfalls.count, 0);
    EXPECT_FALSE(CurrencyManager::GetInstance()->HasCallsOut());
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName), nullptr);
    TapWorld(WorldCentre(FirstLine(rows[1])));
    EXPECT_EQ(shortfalls.count, 1) << "the title";
    TapWorld(WorldCentre(Swatches(rows[1]).front()));
    EXPECT_EQ(shortfalls.count, 2) << "a swatch";
    TapWorld(WorldCentre(RecordOf(rows[1])->priceLabel));
    EXPECT_EQ(shortfalls.count, 3) << "the price";
    // The last row is rounded: its background sits a corner into its item, up to the row's right end.
    TapWorld(WorldCentre(RecordOf(rows[1])->marker));
    EXPECT_EQ(shortfalls.count, 4) << "the coin at the right end of the last row";
}

INSTANTIATE_TEST_SUITE_P(Windows, ColorShopMenuTest, ::testing::ValuesIn(shoptest::kShopWindows),
                         shoptest::ShopWindowName);

}  // namespace
