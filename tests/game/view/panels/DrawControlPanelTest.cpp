#include "PanelFixture.h"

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

const cocos2d::Color3B kLightGray(187, 187, 187);
const cocos2d::Color3B kGreyHighlight(248, 248, 248);

template <class T>
int countChildren(cocos2d::Node* parent) {
    int n = 0;
    for (cocos2d::Node* child : parent->getChildren()) n += dynamic_cast<T*>(child) ? 1 : 0;
    return n;
}

class DrawControlPanelTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        DrawingToolSize::ComputeMinMaxPenSize(kWidth);
        panel = DrawControlPanel::create();
        ASSERT_NE(panel, nullptr);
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

TEST_F(DrawControlPanelTest, ButtonsStandWhereTheStripPutsThem) {
    const float stripWidth = panel->getContentSize().width;
    EXPECT_FLOAT_EQ(stripWidth, kWidth);
    EXPECT_FLOAT_EQ(panel->getPencilButton()->getPositionX(), 0.125f * stripWidth);
    EXPECT_FLOAT_EQ(panel->getEraserFrame()->getPositionX(),
                    0.125f * stripWidth + 20 + DisplaySettings::DefaultMarginX);
    EXPECT_FLOAT_EQ(panel->getDoneButton()->getPositionX(), kWidth - 25 - DisplaySettings::DoubleMarginX);
    EXPECT_FLOAT_EQ(panel->getPencilButton()->getPositionY(), 0.5f * panel->getContentSize().height);
    EXPECT_FLOAT_EQ(panel->getContentSize().height, 44 + DisplaySettings::DefaultMarginY);
}

TEST_F(DrawControlPanelTest, PencilOpensItsColumnAndEraserSwapsColumns) {
    tapAt(centre(panel->getPencilButton()));
    tapAt(centre(panel->getPencilButton()));
    EXPECT_TRUE(panel->getPencilSizePanel()->isVisible());
    EXPECT_FALSE(panel->getEraserSizePanel()->isVisible());
    tapAt(centre(panel->getEraserFrame()));
    EXPECT_FALSE(panel->getPencilSizePanel()->isVisible());
    EXPECT_TRUE(panel->getEraserSizePanel()->isVisible());
    const cocos2d::ui::ImageView* frame = panel->getEraserFrame();
    EXPECT_EQ(panel->getEraserSizePanel()->getPosition(),
              frame->getPosition() + cocos2d::Vec2(0, frame->getContentSize().height));
    EXPECT_EQ(events->log, (std::vector<std::string>{"eraser false", "eraser false", "eraser true"}));
}

TEST_F(DrawControlPanelTest, TouchingASizeFiresItAndShutsTheColumnBeforeTheLift) {
    tapAt(centre(panel->getPencilButton()));
    SizeSelectPanel* column = panel->getPencilSizePanel();
    const cocos2d::Vec2 third = centre(column->getSizeButton(3));
    events->log.clear();
    sounds.clear();
    down(third.x, third.y);
    EXPECT_EQ(events->log,
              std::vector<std::string>{"size " + std::to_string(DrawingToolSize::getToolSizeAt(3))});
    EXPECT_FALSE(column->isVisible());
    up(third.x, third.y);
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
}

TEST_F(DrawControlPanelTest, SizeColumnStacksItsButtons) {
    SizeSelectPanel* column = panel->getPencilSizePanel();
    const float w0 = column->getSizeButton(0)->getContentSize().width;
    const float h0 = column->getSizeButton(0)->getContentSize().height;
    EXPECT_FLOAT_EQ(column->getSizeButton(3)->getPositionY(), 3 * w0 + 6);
    EXPECT_FLOAT_EQ(column->getContentSize().height, 4 * h0 + 8);
}

TEST_F(DrawControlPanelTest, UndoFollowsStrokesUndoTrashAndCancelledSend) {
    tapAt(undoCentre());
    EXPECT_TRUE(events->log.empty()) << "disabled at first";
    post(GameboardNotificationNames::PenUp);
    EXPECT_EQ(pixelAt(undoCentre().x, undoCentre().y), kLightGray);
    tapAt(undoCentre());
    tapAt(undoCentre());
    EXPECT_EQ(events->log, std::vector<std::string>{"undo"});
    EXPECT_EQ(pixelAt(undoCentre().x, undoCentre().y), kGreyHighlight);
    post(GameboardNotificationNames::PenUp);
    ToolTrashNotifyEvent trashed;
    EventManager::GetInstance()->FireEvent(&trashed);
    EXPECT_EQ(pixelAt(undoCentre().x, undoCentre().y), kGreyHighlight);
    EXPECT_FALSE(panel->getUndoButton()->isEnabled());
    post(GameboardNotificationNames::SendDrawingCancel);
    EXPECT_EQ(pixelAt(undoCentre().x, undoCentre().y), cocos2d::Color3B::WHITE);
    EXPECT_TRUE(panel->getUndoButton()->isEnabled());
}

TEST_F(DrawControlPanelTest, InputOffStopsUndoAndTrashButNotDone) {
    post(GameboardNotificationNames::PenUp);
    panel->setInputEnable(false);
    tapAt(undoCentre());
    tapAt(centre(panel->getTrashButton()));
    EXPECT_TRUE(events->log.empty());
    EXPECT_EQ(countChildren<TrashDrawingMenu>(scene()), 0);
    tapAt(centre(panel->getDoneButton()));
    cocos2d::Node* popup = scene()->getChildByTag(DrawControlPanel::kSendConfirmationTag);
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
    tapAt(centre(panel->getEraserFrame()));
    PalletteColorChangeEvent chosen(cocos2d::Color3B(219, 0, 0), nullptr);
    EventManager::GetInstance()->FireEvent(&chosen);
    const cocos2d::Vec2 dot = centre(panel->getPencilColorStroke());
    EXPECT_EQ(pixelAt(dot.x, dot.y), cocos2d::Color3B(219, 0, 0));
}

TEST_F(DrawControlPanelTest, ARemovedPanelHearsNothing) {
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

TEST_F(DrawControlPanelTest, SetPenSizesMarksOnlyTheColumnsGivenASize) {
    SizeSelectPanel* eraser = panel->getEraserSizePanel();
    panel->setPenSizes(0, DrawingToolSize::getToolSizeAt(3));
    // The pencil column keeps its first selection; the eraser column now marks size 3. Selection shows
    // as the frame image, read back as the button's colour at its centre.
    eraser->setVisible(true);
    panel->getPencilSizePanel()->setVisible(true);
    panel->getPencilSizePanel()->setPositionX(kWidth - 40);
    const cocos2d::Vec2 selected = centre(eraser->getSizeButton(3));
    const cocos2d::Vec2 unselected = centre(eraser->getSizeButton(1));
    const cocos2d::Vec2 pencilSelected = centre(panel->getPencilSizePanel()->getSizeButton(1));
    // Read next to the icon, on the frame.
    EXPECT_EQ(pixelAt(selected.x + 12, selected.y), cocos2d::Color3B::WHITE);
    EXPECT_EQ(pixelAt(unselected.x + 12, unselected.y), cocos2d::Color3B(200, 200, 200));
    EXPECT_EQ(pixelAt(pencilSelected.x + 12, pencilSelected.y), cocos2d::Color3B::WHITE);
}

}  // namespace
