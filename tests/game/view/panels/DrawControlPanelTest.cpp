/*
 * Drives the drawing tool strip by touches, notifications and events, and checks the tool events
 * it fires, the visibility of its size columns and the pixels it draws. SetUp puts the strip at
 * the bottom of the window and starts the event log last, so the log holds only what a test
 * causes. Undo depends on earlier steps: a PenUp notification turns it on, while an undo or a
 * trash turns it off, so tests post PenUp before they rely on it.
 */
#include "PanelFixture.h"

#include <cmath>

#include "game/ui/CustomButton.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolTrashNotifyEvent.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/SizeSelectPanel.h"
#include "game/view/panels/SizeSelectorButton.h"
#include "game/view/panels/TrashDrawingMenu.h"
#include "ui/ImageView.h"

using panelstest::PanelFixture;

namespace {

// Counts direct children only, not deeper ones. Types derived from T count too, and T needs a
// virtual function for the cast.
template <class T>
int countChildren(cocos2d::Node* parent) {
    int n = 0;
    for (cocos2d::Node* child : parent->getChildren()) n += dynamic_cast<T*>(child) ? 1 : 0;
    return n;
}

// The strip as the drawing board's overlay shows it: at the bottom of the window.
class DrawControlPanelTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // The pen sizes come from the window's width and are computed before the panel that offers
        // them is created.
        DrawingToolSize::ComputeMinMaxPenSize(visible().width);
        panel = DrawControlPanel::create();
        ASSERT_NE(panel, nullptr);
        panel->setPosition(origin());
        scene()->addChild(panel);
        stepFrame();
        events = std::make_unique<panelstest::ToolEvents>();
    }
    void TearDown() override {
        events.reset();
        PanelFixture::TearDown();
    }
    void post(const char* name) { cocos2d::__NotificationCenter::getInstance()->postNotification(name); }
    cocos2d::Vec2 undoCentre() { return centre(panel->getUndoButton()); }

    DrawControlPanel* panel = nullptr;
    std::unique_ptr<panelstest::ToolEvents> events;
};

TEST_F(DrawControlPanelTest, PencilOpensItsColumnAndEraserSwapsColumns) {
    tapAt(centre(panel->getPencilButton()));
    // The second tap must leave the column open instead of toggling it shut. It still fires its
    // event, which is why the log below has two entries of "eraser false".
    tapAt(centre(panel->getPencilButton()));
    EXPECT_TRUE(panel->getPencilSizePanel()->isVisible());
    EXPECT_FALSE(panel->getEraserSizePanel()->isVisible());
    tapAt(centre(panel->getEraserFrame()));
    EXPECT_FALSE(panel->getPencilSizePanel()->isVisible());
    EXPECT_TRUE(panel->getEraserSizePanel()->isVisible());
    const cocos2d::ui::ImageView* frame = panel->getEraserFrame();
    // The column starts at the top edge of the eraser's frame: the same x, and y raised by the
    // frame's height.
    EXPECT_EQ(panel->getEraserSizePanel()->getPosition(),
              frame->getPosition() + cocos2d::Vec2(0, frame->getContentSize().height));
    EXPECT_EQ(events->log, (std::vector<std::string>{"eraser false", "eraser false", "eraser true"}));
}

TEST_F(DrawControlPanelTest, TouchingASizeFiresItAndShutsTheColumnBeforeTheLift) {
    tapAt(centre(panel->getPencilButton()));
    SizeSelectPanel* column = panel->getPencilSizePanel();
    const cocos2d::Vec2 third = centre(column->getSizeButton(3));
    // Opening the column has already logged an event and played sounds, which would spoil the
    // exact comparisons below.
    events->log.clear();
    sounds.clear();
    down(third.x, third.y);
    // Checked between down and up, since the size must be fired by the touch itself and not by the
    // lift.
    EXPECT_EQ(events->log,
              std::vector<std::string>{"size " + std::to_string(DrawingToolSize::getToolSizeAt(3))});
    EXPECT_FALSE(column->isVisible());
    up(third.x, third.y);
    // The release sound still comes although the column was hidden before the finger lifted.
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
}

TEST_F(DrawControlPanelTest, SizeColumnStacksItsButtons) {
    SizeSelectPanel* column = panel->getPencilSizePanel();
    const float w0 = column->getSizeButton(0)->getContentSize().width;
    const float h0 = column->getSizeButton(0)->getContentSize().height;
    // Each button sits one width plus a gap of 2 above the last: a width of 40 puts the fourth at
    // 3 * 40 + 6 = 126. The column's height counts four such gaps, so a height of 40 gives 4 * 40
    // + 8 = 168.
    EXPECT_FLOAT_EQ(column->getSizeButton(3)->getPositionY(), 3 * w0 + 6);
    EXPECT_FLOAT_EQ(column->getContentSize().height, 4 * h0 + 8);
}

// The undo arrow's picture drawn with the button's colour, read as the tint's share of the arrow's own
// colour; a disabled button draws it in greys.
TEST_F(DrawControlPanelTest, UndoFollowsStrokesUndoTrashAndCancelledSend) {
    drawFramesSeen();
    tapAt(undoCentre());
    EXPECT_TRUE(events->log.empty()) << "disabled at first";
    const cocos2d::Rect arrow = worldBox(panel->getUndoButton());
    const cocos2d::Color3B ink(58, 61, 68);  // the arrow's colour in the bundle's art
    // Scales each channel as drawing with a tint does: a red of 58 under a tint of 128 gives 58 *
    // 128 / 255 = 29, with the fraction cut off.
    auto tinted = [&](const cocos2d::Color4B& tint) {
        return cocos2d::Color3B(ink.r * tint.r / 255, ink.g * tint.g / 255, ink.b * tint.b / 255);
    };
    // Tints first, then weighs the channels into one brightness. The ink under a white tint would
    // give 17.3 + 35.8 + 7.8, rounded to 61 in all three channels.
    auto greyed = [&](const cocos2d::Color4B& tint) {
        const cocos2d::Color3B c = tinted(tint);
        const auto y = static_cast<uint8_t>(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b));
        return cocos2d::Color3B(y, y, y);
    };
    auto shows = [&](cocos2d::Color3B colour) { return pixelsNear(arrow, colour, 1) > 20; };
    post(GameboardNotificationNames::PenUp);
    EXPECT_TRUE(shows(tinted(DisplaySettings::ColorLightGray))) << text(darkestIn(arrow));
    tapAt(undoCentre());
    // The first tap undoes and disables the button, so the second adds nothing and the log holds a
    // single "undo".
    tapAt(undoCentre());
    EXPECT_EQ(events->log, std::vector<std::string>{"undo"});
    EXPECT_TRUE(shows(greyed(DisplaySettings::ColorGreyHighlight))) << text(darkestIn(arrow));
    // Undo is turned on again so that the trash event has something to turn off.
    post(GameboardNotificationNames::PenUp);
    ToolTrashNotifyEvent trashed;
    EventManager::GetInstance()->FireEvent(&trashed);
    EXPECT_TRUE(shows(greyed(DisplaySettings::ColorGreyHighlight))) << text(darkestIn(arrow));
    EXPECT_FALSE(shows(ink));
    EXPECT_FALSE(panel->getUndoButton()->isEnabled());
    // A cancelled send gives undo back only as done found it: off after the trash, on after a stroke.
    auto doneThenCancel = [&] {
        tapAt(centre(panel->getDoneButton()));
        ASSERT_NE(scene()->getChildByTag(DrawControlPanel::kSendConfirmationTag), nullptr);
        scene()->removeChildByTag(DrawControlPanel::kSendConfirmationTag);
        post(GameboardNotificationNames::SendDrawingCancel);
    };
    doneThenCancel();
    EXPECT_FALSE(panel->getUndoButton()->isEnabled());
    EXPECT_FALSE(shows(ink));
    post(GameboardNotificationNames::PenUp);
    doneThenCancel();
    // After the cancelled send the arrow is back in its plain ink, not in the light grey tint that
    // a PenUp gave it earlier.
    EXPECT_TRUE(shows(ink)) << text(darkestIn(arrow));
    EXPECT_TRUE(panel->getUndoButton()->isEnabled());
}

TEST_F(DrawControlPanelTest, InputOffStopsUndoAndTrashButNotDone) {
    // Undo is enabled first, so the silence after the tap is due to the input switch and not to a
    // disabled button.
    post(GameboardNotificationNames::PenUp);
    panel->setInputEnable(false);
    tapAt(undoCentre());
    tapAt(centre(panel->getTrashButton()));
    EXPECT_TRUE(events->log.empty());
    EXPECT_EQ(countChildren<TrashDrawingMenu>(scene()), 0);
    tapAt(centre(panel->getDoneButton()));
    cocos2d::Node* popup = scene()->getChildByTag(DrawControlPanel::kSendConfirmationTag);
    // The cast gives null both for a missing popup and for a node of another type, so either one
    // fails.
    ASSERT_NE(dynamic_cast<DrawingSendConfirmationPopup*>(popup), nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), DrawControlPanel::kSendConfirmationZOrder);
}

TEST_F(DrawControlPanelTest, TrashOpensTheMenuAndClosesTheColumns) {
    tapAt(centre(panel->getPencilButton()));
    tapAt(centre(panel->getTrashButton()));
    EXPECT_EQ(countChildren<TrashDrawingMenu>(scene()), 1);
    EXPECT_FALSE(panel->getPencilSizePanel()->isVisible());
}

TEST_F(DrawControlPanelTest, PencilDotTakesTheChosenColourAlsoWhileErasing) {
    drawFramesSeen();
    tapAt(centre(panel->getEraserFrame()));
    PalletteColorChangeEvent chosen(cocos2d::Color3B(219, 0, 0), nullptr);
    EventManager::GetInstance()->FireEvent(&chosen);
    EXPECT_GT(pixelsNear(worldBox(panel->getPencilColorStroke()), cocos2d::Color3B(219, 0, 0)), 20)
        << "the ring round the pencil";
}

TEST_F(DrawControlPanelTest, ARemovedPanelHearsNothing) {
    // Nothing below may use the panel pointer, as the scene's reference was the one keeping the
    // panel alive.
    panel->removeFromParent();
    stepFrame();
    post(GameboardNotificationNames::PenUp);
    post(GameboardNotificationNames::SendDrawingCancel);
    ToolTrashNotifyEvent trashed;
    EventManager::GetInstance()->FireEvent(&trashed);
    PalletteColorChangeEvent chosen(cocos2d::Color3B(1, 2, 3), nullptr);
    EventManager::GetInstance()->FireEvent(&chosen);
    SUCCEED() << "no call reached the destroyed panel (the address sanitizer would stop here)";
}

// The selected size shows the orange frame, the others the grey one.
TEST_F(DrawControlPanelTest, SetPenSizesMarksOnlyTheColumnsGivenASize) {
    drawFramesSeen();
    SizeSelectPanel* eraser = panel->getEraserSizePanel();
    SizeSelectPanel* pencil = panel->getPencilSizePanel();
    // The 0 leaves the pencil's column alone, and the second argument selects a size in the
    // eraser's column.
    panel->setPenSizes(0, DrawingToolSize::getToolSizeAt(3));
    eraser->setVisible(true);
    pencil->setVisible(true);
    // Tapping the tools shows one column at a time, so both are made visible directly. The
    // pencil's column moves to the right edge to keep the two from covering each other in the
    // picture.
    pencil->setPositionX(visible().width - pencil->getContentSize().width);
    stepFrame();
    // One picture serves all four checks, so they judge the same frame.
    const cctest::RgbaImage frame = readFrame();
    const cocos2d::Color3B orange(255, 144, 0);
    auto marked = [&](SizeSelectPanel* column, int i) {
        return pixelsNear(frame, worldBox(column->getSizeButton(i)), orange) > 20;
    };
    EXPECT_TRUE(marked(eraser, 3));
    EXPECT_FALSE(marked(eraser, 1));
    EXPECT_TRUE(marked(pencil, 1)) << "the pencil column keeps its first selection";
    EXPECT_FALSE(marked(pencil, 3));
}

}  // namespace
