// The drawing board's panels and the popups they open, at each landscape window the game opens: what
// a player sees and taps. One set-up a window walks the palette, the tool strip, the trash menu and the
// send confirmation as the player reaches them from the strip.
#include "PanelFixture.h"

#include <optional>

#include "InputDialog.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/ColorSwatch1.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/SizeSelectPanel.h"
#include "game/view/panels/SizeSelectorButton.h"
#include "game/view/panels/TrashDrawingMenu.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

namespace {

using cocos2d::Rect;
using cocos2d::Vec2;

struct PaletteColour {
    cocos2d::Color3B color;
    const char* rgb565;
};

const PaletteColour kPaletteColours[] = {
    {cocos2d::Color3B(0x00, 0x00, 0x00), "0x0000"},
    {cocos2d::Color3B(0xDB, 0x00, 0x00), "0xD800"},
    {cocos2d::Color3B(0xF6, 0xDE, 0x3F), "0xF6E7"},
    {cocos2d::Color3B(0x48, 0x7F, 0xDF), "0x4BFB"},
};

class PanelWindows : public panelstest::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        gameboard->setWord("giraffe");
        DrawingSendConfirmationPopup::Links& links = DrawingSendConfirmationPopup::GetLinks();
        links.hasActiveGame = [] { return true; };
        links.setLastDrawComment = [](const std::string&) {};
        links.opponentUserId = [] { return std::optional<int64_t>(4242); };
        links.setActiveGameId = [](const std::string&) {};
        DrawingToolSize::ComputeMinMaxPenSize(visible().width);
        // As the board's overlay places them: the palette under the title bar, the tools along the
        // bottom edge.
        palette = ColorSelectPanel::create();
        ASSERT_NE(palette, nullptr);
        const float below = visible().height - DisplaySettings::GameScreenTitleBarHeight -
                            0.5f * palette->getContentSize().height - 3;
        palette->setPosition(origin() + Vec2(0, below));
        scene()->addChild(palette);
        strip = DrawControlPanel::create();
        ASSERT_NE(strip, nullptr);
        strip->setPosition(origin());
        scene()->addChild(strip);
        stepFrame();
        events = std::make_unique<panelstest::ToolEvents>();
    }
    void TearDown() override {
        events.reset();
        DrawingSendConfirmationPopup::GetLinks() = DrawingSendConfirmationPopup::Links();
        PanelWindowTest::TearDown();
    }

    std::vector<ColorSwatch1*> swatches() const {
        std::vector<ColorSwatch1*> list;
        for (cocos2d::Node* child : palette->getScrollView()->getInnerContainer()->getChildren())
            if (auto* swatch = dynamic_cast<ColorSwatch1*>(child)) list.push_back(swatch);
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
        return list;
    }
    template <class T>
    T* shown() const {
        for (cocos2d::Node* child : scene()->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    InputDialog* dialog() const { return shown<InputDialog>(); }
    // Every text under the node lies in the window, drawn at a readable height.
    void expectTextsInWindow(cocos2d::Node* root) {
        for (cocos2d::Label* label : labelsUnder(root)) {
            const Rect box = worldBox(label);
            EXPECT_TRUE(inWindow(box)) << label->getString() << " at " << box.origin.x << ", " << box.origin.y;
            EXPECT_GT(box.size.height, 4.0f) << label->getString();
        }
    }

    ColorSelectPanel* palette = nullptr;
    DrawControlPanel* strip = nullptr;
    std::unique_ptr<panelstest::ToolEvents> events;
};

TEST_P(PanelWindows, EveryPanelAndPopupLiesInTheWindowAndActsOnATapAtItsCentre) {
    drawFramesSeen();
    // The palette: each basic swatch lies in the window apart from the others, shows its colour at its
    // centre, and a tap there picks it: the pen colour, the palette event and the arrow under it. The
    // "+" and its label stand after the row, in the window and clear of the swatches.
    const std::vector<ColorSwatch1*> row = swatches();
    ASSERT_EQ(row.size(), 4u);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    for (size_t i = 0; i < row.size(); ++i) {
        const PaletteColour& s = kPaletteColours[i];
        SCOPED_TRACE(s.rgb565);
        const Rect box = worldBox(row[i]);
        EXPECT_TRUE(inWindow(box)) << box.origin.x << ", " << box.origin.y;
        if (i > 0) {
            EXPECT_GE(box.getMinX(), worldBox(row[i - 1]).getMaxX()) << "apart";
        }
        EXPECT_TRUE(near(pixelOf(frame, centre(row[i])), s.color, 3)) << text(pixelOf(frame, centre(row[i])));
        events->log.clear();
        tapAt(centre(row[i]));
        const std::string picked = "palette " + std::to_string(s.color.r) + "," + std::to_string(s.color.g) +
                                   "," + std::to_string(s.color.b);
        EXPECT_EQ(events->log, (std::vector<std::string>{std::string("colour ") + s.rgb565, picked}));
        for (ColorSwatch1* swatch : row) EXPECT_EQ(swatch->getChildByName("colorArrow") != nullptr, swatch == row[i]);
    }
    CustomButton* plus = palette->getPlusButton();
    EXPECT_TRUE(inWindow(worldBox(plus)));
    EXPECT_GE(worldBox(plus).getMinX(), worldBox(row.back()).getMaxX());
    ASSERT_EQ(plus->getChildrenCount(), 1) << "the more-colours label";
    expectTextsInWindow(plus);

    // The tools: side by side in the strip along the window's bottom edge; each acts on a tap at its
    // centre, and the column of sizes it opens lies in the window.
    const Rect bar = worldBox(strip);
    EXPECT_TRUE(inWindow(bar));
    EXPECT_NEAR(bar.size.width, visible().width, 0.5f);
    const std::vector<cocos2d::Node*> tools = {strip->getPencilButton(), strip->getEraserFrame(),
                                               strip->getUndoButton(), strip->getTrashButton(),
                                               strip->getDoneButton()};
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(i);
        const Rect box = worldBox(tools[i]);
        EXPECT_TRUE(inside(box, bar)) << box.origin.x << ", " << box.origin.y << " " << box.size.width;
        // Apart from the one before: neither centre lies on the other's picture.
        if (i > 0) {
            EXPECT_FALSE(worldBox(tools[i - 1]).containsPoint(centre(tools[i])));
            EXPECT_FALSE(box.containsPoint(centre(tools[i - 1])));
        }
    }
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::PenUp);
    events->log.clear();
    tapAt(centre(strip->getPencilButton()));
    EXPECT_TRUE(inWindow(worldBox(strip->getPencilSizePanel()->getSizeButton(3))));
    tapAt(centre(strip->getEraserFrame()));
    EXPECT_TRUE(inWindow(worldBox(strip->getEraserSizePanel()->getSizeButton(3))));
    tapAt(centre(strip->getUndoButton()));
    EXPECT_EQ(events->log, (std::vector<std::string>{"eraser false", "eraser true", "undo"}));

    // The trash menu the trash button opens: its texts and both buttons in the window, yes right of
    // no; a tap at yes's centre trashes the drawing and closes the menu.
    tapAt(centre(strip->getTrashButton()));
    TrashDrawingMenu* trash = shown<TrashDrawingMenu>();
    ASSERT_NE(trash, nullptr);
    frames(4, 0.05f);  // past the zoom-in
    EXPECT_GE(labelsUnder(trash).size(), 4u) << "title, message, no and yes";
    expectTextsInWindow(trash);
    const std::vector<cocos2d::Node*> no = panelstest::spritesShowing(trash, "no_but_bg.png");
    const std::vector<cocos2d::Node*> yes = panelstest::spritesShowing(trash, "yes_but_bg.png");
    ASSERT_EQ(no.size(), 1u);
    ASSERT_EQ(yes.size(), 1u);
    EXPECT_TRUE(inWindow(worldBox(no[0])));
    EXPECT_TRUE(inWindow(worldBox(yes[0])));
    EXPECT_GE(worldBox(yes[0]).getMinX(), worldBox(no[0]).getMaxX());
    events->log.clear();
    tapAt(centre(yes[0]));
    EXPECT_EQ(events->log, std::vector<std::string>{"trash"});
    EXPECT_EQ(shown<TrashDrawingMenu>(), nullptr);

    // The send confirmation the done button opens: its texts, comment row, cancel and send in the
    // window, each acting on a tap at its centre.
    tapAt(centre(strip->getDoneButton()));
    auto* popup = shown<DrawingSendConfirmationPopup>();
    ASSERT_NE(popup, nullptr);
    frames(4, 0.05f);
    EXPECT_GE(labelsUnder(popup).size(), 2u) << "the question and send";
    expectTextsInWindow(popup);
    for (cocos2d::Node* control :
         {static_cast<cocos2d::Node*>(popup->getCommentLabel()), popup->getCancelButton(), popup->getSendButton()})
        EXPECT_TRUE(inWindow(worldBox(control)));
    panelstest::NotificationLog cancels({GameboardNotificationNames::SendDrawingCancel});
    tapAt(centre(popup->getCancelButton()));
    EXPECT_EQ(cancels.count, 1);
    frames(4, 0.05f);
    tapAt(centre(strip->getDoneButton()));
    popup = shown<DrawingSendConfirmationPopup>();
    ASSERT_NE(popup, nullptr);
    frames(4, 0.05f);
    tapAt(centre(popup->getCommentLabel()));
    InputDialog* asked = dialog();
    ASSERT_NE(asked, nullptr);
    expectTextsInWindow(asked);
    asked->OnClickHandler(asked->getButtonsTag(), static_cast<_typeofSubMenuItemAction>(0), nullptr, nullptr);
    frames(2);
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    tapAt(centre(popup->getSendButton()));
    EXPECT_EQ(submits.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, PanelWindows, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         panelstest::windowTestName);

}  // namespace
