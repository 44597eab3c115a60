#include "PanelFixture.h"

#include "ColorBoughtEvent.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "game/ui/CustomButton.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/ColorSwatch1.h"
#include "game/view/panels/DrawControlPanel.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

using panelstest::PanelFixture;

namespace {

constexpr float kPanelY = 300;
constexpr int kStep = 33;  // a 30-point swatch and a 3-point gap
constexpr int kSwatchHalf = 15;
constexpr int32_t kPackId = 7;

class ColorSelectPanelTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        events = std::make_unique<panelstest::ToolEvents>();
    }
    void TearDown() override {
        CurrencyManager::GetInstance()->Reset();
        CurrencyConfig::Reset();
        events.reset();
        PanelFixture::TearDown();
    }
    void makePanel() {
        panel = ColorSelectPanel::create();
        ASSERT_NE(panel, nullptr);
        panel->setPosition(0, kPanelY);
        scene()->addChild(panel);
        stepFrame();
    }
    // The catalogue lists one colour pack, which the player's inventory holds when owned.
    void plugPack(const std::vector<std::string>& colors, bool owned) {
        std::string list;
        for (const std::string& color : colors) list += (list.empty() ? "\"" : ",\"") + color + "\"";
        CurrencyConfig::init("{\"Colors\":[{\"ProductID\":" + std::to_string(kPackId) +
                             ",\"Price\":30,\"Colors\":[" + list + "],\"Available\":true}]}");
        CurrencyManager::GetInstance()->Reset();
        if (!owned) return;
        rapidjson::Document item;
        item.Parse(
            ("{\"product_id\":" + std::to_string(kPackId) + ",\"inventory_item_id\":4294967301}").c_str());
        CurrencyManager::GetInstance()->ProcessInventoryUpdate(item);
    }
    void buy(int32_t id) {
        ColorBoughtEvent bought(id);
        EventManager::GetInstance()->FireEvent(&bought);
        stepFrame();
    }
    cocos2d::Vec2 swatchCentre(int i) const {
        return cocos2d::Vec2(i * kStep + kSwatchHalf, kPanelY + kSwatchHalf);
    }
    std::vector<ColorSwatch1*> swatches() const {
        std::vector<ColorSwatch1*> list;
        for (cocos2d::Node* child : panel->getScrollView()->getInnerContainer()->getChildren()) {
            if (auto* swatch = dynamic_cast<ColorSwatch1*>(child)) list.push_back(swatch);
        }
        return list;
    }

    ColorSelectPanel* panel = nullptr;
    std::unique_ptr<panelstest::ToolEvents> events;
};

struct SwatchCase {
    const char* name;
    int index;
    cocos2d::Color3B color;
    const char* rgb565;
};

const SwatchCase kBasicSwatches[] = {
    {"Black", 0, cocos2d::Color3B(0x00, 0x00, 0x00), "0x0000"},
    {"Red", 1, cocos2d::Color3B(0xDB, 0x00, 0x00), "0xD800"},
    {"Yellow", 2, cocos2d::Color3B(0xF6, 0xDE, 0x3F), "0xF6E7"},
    {"Blue", 3, cocos2d::Color3B(0x48, 0x7F, 0xDF), "0x4BFB"},
};

class BasicSwatchTest : public ColorSelectPanelTest, public ::testing::WithParamInterface<SwatchCase> {};

TEST_P(BasicSwatchTest, ShowsItsColourAndATapPicksIt) {
    makePanel();
    const SwatchCase& c = GetParam();
    const cocos2d::Vec2 at = swatchCentre(c.index);
    EXPECT_EQ(pixelAt(at.x, at.y), c.color);
    tapAt(at);
    const std::string palette = "palette " + std::to_string(c.color.r) + "," + std::to_string(c.color.g) +
                                "," + std::to_string(c.color.b);
    EXPECT_EQ(events->log, (std::vector<std::string>{std::string("colour ") + c.rgb565, palette}));
    ColorSwatch1* swatch = swatches().at(c.index);
    EXPECT_NE(swatch->getChildByName("colorArrow"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Palette, BasicSwatchTest, ::testing::ValuesIn(kBasicSwatches),
                         [](const ::testing::TestParamInfo<SwatchCase>& info) { return info.param.name; });

TEST_F(ColorSelectPanelTest, WithoutPacksTheBasicRowIsFollowedByThePlusAndItsLabel) {
    makePanel();
    const std::vector<ColorSwatch1*> row = swatches();
    ASSERT_EQ(row.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(row[i]->getPositionX(), i * kStep);
    CustomButton* plus = panel->getPlusButton();
    EXPECT_FLOAT_EQ(plus->getPositionX(), 4 * kStep + 12);
    EXPECT_EQ(plus->getChildrenCount(), 1) << "the more-colours label";
    EXPECT_FALSE(panel->getScrollView()->isEnabled());
}

TEST_F(ColorSelectPanelTest, TheArrowMovesToTheLastPickedSwatch) {
    makePanel();
    tapAt(swatchCentre(0));
    tapAt(swatchCentre(2));
    EXPECT_EQ(swatches()[0]->getChildByName("colorArrow"), nullptr);
    EXPECT_NE(swatches()[2]->getChildByName("colorArrow"), nullptr);
}

TEST_F(ColorSelectPanelTest, AnyMoveCancelsThePick) {
    makePanel();
    const cocos2d::Vec2 at = swatchCentre(1);
    down(at.x, at.y);
    move(at.x + 1, at.y);
    move(at.x, at.y);
    up(at.x, at.y);
    EXPECT_TRUE(events->log.empty());
}

TEST_F(ColorSelectPanelTest, EveryTouchReachingTheSwatchesClosesTheSizeColumnsAsItBegins) {
    makePanel();
    panelstest::NotificationLog hides({GameboardNotificationNames::HideSizePanel});
    down(swatchCentre(1).x, swatchCentre(1).y);
    EXPECT_GE(hides.count, 1);
    up(swatchCentre(1).x, swatchCentre(1).y);
    const int afterOne = hides.count;
    tap(200, 100);
    EXPECT_GT(hides.count, afterOne) << "a touch off every swatch closes them too";
}

TEST_F(ColorSelectPanelTest, ThePencilDotTakesThePickedColour) {
    DrawingToolSize::ComputeMinMaxPenSize(kWidth);
    DrawControlPanel* controls = DrawControlPanel::create();
    scene()->addChild(controls);
    makePanel();
    tapAt(centre(controls->getEraserFrame()));
    tapAt(swatchCentre(3));
    const cocos2d::Vec2 dot = centre(controls->getPencilColorStroke());
    EXPECT_EQ(pixelAt(dot.x, dot.y), cocos2d::Color3B(0x48, 0x7F, 0xDF));
}

TEST_F(ColorSelectPanelTest, ABoughtPackIsSortedInAndThePlusMovesToTheRightEdge) {
    makePanel();
    plugPack({"00FF00", "FFFFFF"}, true);
    buy(kPackId);
    const std::vector<ColorSwatch1*> row = swatches();
    ASSERT_EQ(row.size(), 6u);
    std::vector<ColorSwatch1*> byX = row;
    std::sort(byX.begin(), byX.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
    for (size_t i = 1; i < byX.size(); ++i)
        EXPECT_LE(byX[i - 1]->getHSLColor().sortKey, byX[i]->getHSLColor().sortKey);
    EXPECT_EQ(byX.back()->getColor(), cocos2d::Color3B::WHITE);
    EXPECT_FLOAT_EQ(panel->getPlusButton()->getPositionX(), kWidth - 12);
    EXPECT_EQ(panel->getPlusButton()->getChildrenCount(), 0) << "label gone";
    EXPECT_FALSE(panel->getScrollView()->isEnabled());
}

TEST_F(ColorSelectPanelTest, TheRowScrollsOnceItOverflows) {
    makePanel();
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) {
        char text[8];
        snprintf(text, sizeof text, "%02X%02X%02X", 20 * i, 10, 200 - 10 * i);
        many.push_back(text);
    }
    plugPack(many, true);
    buy(kPackId);
    EXPECT_EQ(panel->getSwatchCount(), 16);
    EXPECT_TRUE(panel->getScrollView()->isEnabled());
}

TEST_F(ColorSelectPanelTest, UnknownOrUnownedPacksAddNothing) {
    makePanel();
    plugPack({"00FF00"}, false);
    buy(kPackId);
    plugPack({"00FF00"}, true);
    buy(kPackId + 1);
    EXPECT_EQ(panel->getSwatchCount(), 4);
    EXPECT_EQ(panel->getPlusButton()->getChildrenCount(), 1);
}

TEST_F(ColorSelectPanelTest, OwnedPacksAreInTheRowFromTheStart) {
    plugPack({"00FF00", "00FF00"}, true);
    makePanel();
    EXPECT_EQ(panel->getSwatchCount(), 6) << "a colour listed twice gives two swatches";
}

TEST_F(ColorSelectPanelTest, MalformedColourTextsGiveNoSwatchAndTheOthersStillCome) {
    makePanel();
    plugPack({"", "12345", "GGGGGG", "1234567", "00FF00", " 0FF00", "0x00FF"}, true);
    buy(kPackId);
    const std::vector<ColorSwatch1*> row = swatches();
    ASSERT_EQ(row.size(), 5u);
    int greens = 0;
    for (ColorSwatch1* swatch : row) greens += swatch->getColor() == cocos2d::Color3B(0, 255, 0) ? 1 : 0;
    EXPECT_EQ(greens, 1);
}

TEST_F(ColorSelectPanelTest, PlusLeavesTheBoardForTheShopStateOnlyWhileInputIsOn) {
    makePanel();
    panel->setInputEnable(false);
    panel->plusButtonCallback(nullptr);
    EXPECT_FALSE(gameboard->getReturningFromShop());
    EXPECT_NE(gameboard->getState(), GameboardModel::STATE_BOMB_SHOP);
    panel->setInputEnable(true);
    tapAt(centre(panel->getPlusButton()));
    EXPECT_TRUE(gameboard->getReturningFromShop());
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_BOMB_SHOP);
}

TEST_F(ColorSelectPanelTest, SwatchesAreSilentInTheTimedGameButStillPick) {
    makePanel();
    gameboard->setState(GameboardModel::STATE_BLITZQUIZ, false, false);
    sounds.clear();
    tapAt(swatchCentre(1));
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(events->log.size(), 2u);
}

}  // namespace
