// The coin shop's list over the bundle's art, on shop pages of several window sizes: what each row shows
// as a player reads it, where its price button lies, and what a tap on it hands to the store.
#include "CoinShopMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "RewardedVideoLinks.h"
#include "SoundManager.h"
#include "SpriteSheetResolution.h"
#include "ViewMetrics.h"
#include "XTracker.h"
#include "game/ui/BundleUIFixture.h"
#include "game/view/BaseScene.h"

using namespace cocos2d;

namespace {

struct ShopWindow {
    const char* name;
    int width;
    int height;
};

const ShopWindow kShopWindows[] = {{"Phone480x320", 480, 320},
                                   {"Phone960x640", 960, 640},
                                   {"Wide1136x640", 1136, 640},
                                   {"Tablet2048x1536", 2048, 1536}};

constexpr char kPacks[] = R"({"Coins":[
    {"ProductID":{"ios":"coins_100"},"SalesProductID":{"ios":"coins_100_sale"},"Price":199,"SalesPrice":99,
     "Quantity":100,"Icon":0,"ProductName":{"en":"100 Coins","en_us":"100 Coins"},
     "Callout":{"en_us":"A handful"},"SalesCallout":{"en_us":"Half off"},"SalesAvailable":true},
    {"ProductID":{"ios":"coins_1000"},"Price":1000,"Quantity":1000,"Icon":2,
     "ProductName":{"en":"1000 Coins","en_us":"1000 Coins"},"Callout":{"en_us":"A chest"}}]})";

// The texts of the labels under a node, depth first.
void CollectTexts(Node* node, std::vector<std::string>& texts) {
    if (auto* label = dynamic_cast<Label*>(node)) texts.push_back(label->getString());
    for (Node* child : node->getChildren()) CollectTexts(child, texts);
}

class CoinShopMenuTest : public BundleUIFixture, public ::testing::WithParamInterface<ShopWindow> {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        SoundManager::SetPlayHook([](SoundTrack) {});
        // The window as the application sets it up: the 480 x 320 design without borders, the sprite
        // sheets of the folder and content scale the frame height picks.
        setFrameSize(GetParam().width, GetParam().height);
        surface()->layoutSubviews();
        glView()->setFrameSize(static_cast<float>(GetParam().width), static_cast<float>(GetParam().height));
        glView()->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
        const SpriteSheetResolution resolution =
            SpriteSheetResolution::ForFrameHeight(static_cast<float>(GetParam().height));
        director()->setContentScaleFactor(resolution.contentScaleFactor);
        SpriteFrameCache::destroyInstance();
        for (const char* sheet : {"UI.plist", "more_ui.plist", "LoadScreen.plist", "Graphic.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resolution.folder + sheet);
        for (const char* atlas : {"UIAtlas.plist", "BGAtlas.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas);
        DisplaySettings::init();
        ViewMetrics::initScales();
        CurrencyConfig::Reset();
        CurrencyConfig::init(kPacks);
        CurrencyManager::GetLinks().storePurchase = [this](const std::string& id,
                                                           CurrencyManager::Links::StorePurchaseDone) {
            handed.push_back(id);
        };
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    void TearDown() override {
        scene()->removeAllChildren();
        CurrencyManager::GetLinks() = CurrencyManager::Links();
        RewardedVideoLinks::Get() = RewardedVideoLinks();
        CurrencyConfig::Reset();
        SoundManager::SetPlayHook(nullptr);
        XTracker::GetTracker()->ClearLoggedCounts();
        director()->setContentScaleFactor(1);
        BundleUIFixture::TearDown();
    }

    // A shop page holding a new menu at the top of its list.
    void Open() {
        page = BaseScene::create();
        ASSERT_NE(page, nullptr);
        scene()->addChild(page);
        page->setScrollViewSize(director()->getVisibleSize());
        menu = new CoinShopMenu(page);
        page->AddChildToScrollView(menu);
        menu->release();
        stepFrame();
    }
    // The rows that carry a record, in order.
    std::vector<Sprite*> PackRows() const {
        std::vector<Sprite*> rows;
        for (Node* item : menu->getMenu()->getChildren()) {
            auto* menuItem = dynamic_cast<MenuItem*>(item);
            if (menuItem == nullptr || menuItem->getUserData() == nullptr) continue;
            for (Node* child : menuItem->getChildren())
                if (auto* sprite = dynamic_cast<Sprite*>(child)) rows.push_back(sprite);
        }
        return rows;
    }
    static std::vector<std::string> TextsOf(Node* node) {
        std::vector<std::string> texts;
        CollectTexts(node, texts);
        return texts;
    }
    // A tap at a world point, through the window's pixels.
    void TapWorld(const Vec2& point) {
        const Rect viewport = glView()->getViewPortRect();
        intptr_t id = 1;
        float x = point.x * glView()->getScaleX() + viewport.origin.x;
        float y = (320 - point.y) * glView()->getScaleY() + viewport.origin.y;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
        stepFrame();
    }
    static Node* Button(Sprite* row) { return row->getChildByName(BaseMenu::kButtonChildName); }
    static Vec2 WorldCentre(Node* node) {
        const Size size = node->getContentSize();
        return (node->convertToWorldSpace(Vec2::ZERO) +
                node->convertToWorldSpace(Vec2(size.width, size.height))) /
               2;
    }
    float RowWidth() const {
        const float visible = director()->getVisibleSize().width;
        return static_cast<float>(static_cast<int>(visible - visible / 20));
    }

    BaseScene* page = nullptr;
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
        std::vector<Node*> edges;
        for (Node* child : rows[i]->getChildren())
            if (child->getName() == "edgePiece") edges.push_back(child);
        EXPECT_EQ(edges.empty(), !last) << "row " << i;
        Label* line1 = nullptr;
        for (Node* child : rows[i]->getChildren())
            if (auto* label = dynamic_cast<Label*>(child); label && !line1) line1 = label;
        ASSERT_NE(line1, nullptr);
        EXPECT_FLOAT_EQ(rows[i]->getContentSize().height, std::floor(3 * line1->getContentSize().height));
        const float corner = last ? edges.front()->getContentSize().width : 0;
        EXPECT_FLOAT_EQ(Button(rows[i])->getPositionX(),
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
    TapWorld(text);
    EXPECT_TRUE(handed.empty());
    TapWorld(WorldCentre(Button(rows[1])));
    EXPECT_EQ(handed, std::vector<std::string>{"coins_1000"});
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts()[0].kingdom, "coin_store");
}

// A ready coin video adds its row on top, with its separator; tapping it plays the video and opens no
// popup.
TEST_P(CoinShopMenuTest, AReadyVideoAddsItsRowWhichPlaysTheVideo) {
    int played = 0;
    RewardedVideoLinks::Get().ready = [](RewardedVideoLinks::Kind kind) {
        return kind == RewardedVideoLinks::Coins;
    };
    RewardedVideoLinks::Get().play = [&played](RewardedVideoLinks::Kind, const std::string&) { ++played; };
    Open();
    const std::vector<Sprite*> rows = PackRows();
    ASSERT_EQ(rows.size(), 3u);
    TapWorld(WorldCentre(Button(rows[0])));
    EXPECT_EQ(played, 1);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName), nullptr);
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts()[0].kingdom, "coinvideo");
}

INSTANTIATE_TEST_SUITE_P(Windows, CoinShopMenuTest, ::testing::ValuesIn(kShopWindows),
                         [](const ::testing::TestParamInfo<ShopWindow>& info) { return info.param.name; });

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
