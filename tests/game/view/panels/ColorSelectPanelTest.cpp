/*
 * Drives the colour palette through touches and purchase events and checks its swatches, its plus
 * button and its scrolling. Tests call makePanel themselves, because a pack plugged before it is
 * in the row from the start, while one plugged after it needs buy to announce it. The catalogue
 * and the inventory are process-wide singletons that plugPack fills and TearDown resets. Picks are
 * read from the events log, and swatches are looked up again at each use because a purchase
 * changes the row.
 */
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

// The catalogue entry and the inventory item must carry the same id to match. The next id, 8,
// serves as one the catalogue lacks.
constexpr int32_t kPackId = 7;

// The palette as the board's overlay shows it, under the title bar.
class ColorSelectPanelTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        events = std::make_unique<panelstest::ToolEvents>();
    }
    // The singletons outlive the test, so a pack left in them would add swatches to the next
    // test's row. The event log goes before the base fixture is torn down.
    void TearDown() override {
        CurrencyManager::GetInstance()->Reset();
        CurrencyConfig::Reset();
        events.reset();
        PanelFixture::TearDown();
    }
    void makePanel() {
        panel = ColorSelectPanel::create();
        // A failed assertion here leaves only makePanel, not the test that called it.
        ASSERT_NE(panel, nullptr);
        // The offset puts the palette's middle half its height and 3 points below the title bar.
        // With a window 480 high, a bar of 40 and a palette of 50 it is 480 - 40 - 25 - 3 = 412.
        const float below = visible().height - DisplaySettings::GameScreenTitleBarHeight -
                            0.5f * panel->getContentSize().height - 3;
        panel->setPosition(origin() + cocos2d::Vec2(0, below));
        scene()->addChild(panel);
        stepFrame();
    }
    // The catalogue lists one colour pack, which the player's inventory holds when owned.
    void plugPack(const std::vector<std::string>& colors, bool owned) {
        std::string list;
        // The comma is written before every entry but the first. An empty colour text still adds
        // its pair of quotes, so it reaches the catalogue as an entry.
        for (const std::string& color : colors) list += (list.empty() ? "\"" : ",\"") + color + "\"";
        CurrencyConfig::init("{\"Colors\":[{\"ProductID\":" + std::to_string(kPackId) +
                             ",\"Price\":30,\"Colors\":[" + list + "],\"Available\":true}]}");
        // The reset comes before the early return, so the unowned case gets it too.
        CurrencyManager::GetInstance()->Reset();
        if (!owned) return;
        rapidjson::Document item;
        // The item id is 2^32 + 5, too large for 32 bits, so reading it as a 32-bit integer would
        // fail or cut it down.
        item.Parse(
            ("{\"product_id\":" + std::to_string(kPackId) + ",\"inventory_item_id\":4294967301}").c_str());
        CurrencyManager::GetInstance()->ProcessInventoryUpdate(item);
    }
    // Only announces the purchase. Ownership comes from plugPack, which has to run first for the
    // pack to count.
    void buy(int32_t id) {
        ColorBoughtEvent bought(id);
        EventManager::GetInstance()->FireEvent(&bought);
        stepFrame();
    }
    // The swatches in the order of the row.
    std::vector<ColorSwatch1*> swatches() const {
        std::vector<ColorSwatch1*> list;
        for (cocos2d::Node* child : panel->getScrollView()->getInnerContainer()->getChildren()) {
            // The container may hold other nodes than swatches, and the cast skips them.
            if (auto* swatch = dynamic_cast<ColorSwatch1*>(child)) list.push_back(swatch);
        }
        // Child order need not be the order on screen, so the x position decides.
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
        return list;
    }
    cocos2d::Vec2 swatchCentre(int i) const { return centre(swatches().at(i)); }
    // One swatch's width and the gap to the next, as the row steps.
    float step() const { return swatches().at(1)->getPositionX() - swatches().at(0)->getPositionX(); }

    ColorSelectPanel* panel = nullptr;
    std::unique_ptr<panelstest::ToolEvents> events;
};

TEST_F(ColorSelectPanelTest, WithoutPacksTheBasicRowIsFollowedByThePlusAndItsLabel) {
    makePanel();
    const std::vector<ColorSwatch1*> row = swatches();
    ASSERT_EQ(row.size(), 4u);
    const float width = row[0]->getBoundingBox().size.width;
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(row[i]->getPositionX() - row[i - 1]->getPositionX(), width + 3, 1);
    CustomButton* plus = panel->getPlusButton();
    // The plus starts where a fifth swatch would, and half its width leads to its centre: a step
    // of 53 and a width of 40 give 4 * 53 + 20 = 232.
    EXPECT_FLOAT_EQ(plus->getPositionX(), 4 * step() + 0.5f * plus->getContentSize().width);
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
    // The finger goes one point aside and back, so it lifts exactly where it went down. Comparing
    // only the start and end points would still take this as a pick.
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
    // The first touch may post more than one notification, so the second is measured against the
    // count reached so far.
    const int afterOne = hides.count;
    tapAt(origin() + cocos2d::Vec2(visible().width / 2, 10));
    EXPECT_GT(hides.count, afterOne) << "a touch off every swatch closes them too";
}

TEST_F(ColorSelectPanelTest, ThePencilDotTakesThePickedColour) {
    drawFramesSeen();
    DrawingToolSize::ComputeMinMaxPenSize(visible().width);
    DrawControlPanel* controls = DrawControlPanel::create();
    controls->setPosition(origin());
    scene()->addChild(controls);
    makePanel();
    // With the eraser chosen, the pick has to reach the pencil's ring although the pencil is not
    // the active tool.
    tapAt(centre(controls->getEraserFrame()));
    const cocos2d::Rect ring = worldBox(controls->getPencilColorStroke());
    const cocos2d::Color3B blue(0x48, 0x7F, 0xDF);
    // No blue before the tap, so the pixels counted after it come from the pick.
    ASSERT_EQ(pixelsNear(ring, blue), 0);
    tapAt(swatchCentre(3));
    EXPECT_GT(pixelsNear(ring, blue), 20) << "the ring round the pencil";
}

TEST_F(ColorSelectPanelTest, ABoughtPackIsSortedInAndThePlusMovesToTheRightEdge) {
    makePanel();
    plugPack({"00FF00", "FFFFFF"}, true);
    buy(kPackId);
    const std::vector<ColorSwatch1*> row = swatches();
    ASSERT_EQ(row.size(), 6u);
    // Neighbours may share a sort key, so equal keys pass.
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_LE(row[i - 1]->getHSLColor().sortKey, row[i]->getHSLColor().sortKey);
    EXPECT_EQ(row.back()->getColor(), cocos2d::Color3B::WHITE);
    CustomButton* plus = panel->getPlusButton();
    EXPECT_FLOAT_EQ(plus->getPositionX(), visible().width - 0.5f * plus->getContentSize().width);
    EXPECT_TRUE(inWindow(worldBox(plus)));
    EXPECT_EQ(panel->getPlusButton()->getChildrenCount(), 0) << "label gone";
    EXPECT_FALSE(panel->getScrollView()->isEnabled());
}

TEST_F(ColorSelectPanelTest, TheRowScrollsOnceItOverflows) {
    makePanel();
    // More swatches than the window's width takes.
    const int count = static_cast<int>(visible().width / step()) + 1;
    std::vector<std::string> many;
    for (int i = 0; i < count; ++i) {
        char text[8];
        // Red and blue change with i, which keeps the colours distinct; i = 2 gives 0E0AC6. The
        // buffer holds six digits and the terminator.
        snprintf(text, sizeof text, "%02X%02X%02X", (7 * i) % 256, 10, 200 - i);
        many.push_back(text);
    }
    plugPack(many, true);
    buy(kPackId);
    EXPECT_EQ(panel->getSwatchCount(), 4 + count);
    EXPECT_TRUE(panel->getScrollView()->isEnabled());
}

TEST_F(ColorSelectPanelTest, UnknownOrUnownedPacksAddNothing) {
    makePanel();
    plugPack({"00FF00"}, false);
    // The pack is in the catalogue but not owned. The second purchase below is the reverse: a pack
    // is owned, but the id announced is not in the catalogue.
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
    // Only 00FF00 is valid. The last two and GGGGGG are six characters long, so a length check
    // alone would let them through, and a lenient number parser could accept the leading space or
    // the 0x. The row grows from 4 to 5.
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
    // Calling the callback directly goes round the button's own touch handling, so the callback
    // itself has to respect the input switch.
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
    // One pick logs two entries, and the timed game must drop neither.
    EXPECT_EQ(events->log.size(), 2u);
}

}  // namespace
