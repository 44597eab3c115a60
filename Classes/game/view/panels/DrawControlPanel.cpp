/*
 * Builds the strip of drawing tools: pencil, eraser, undo, trash and done, with a size column for
 * each of the two drawing tools. Button presses fire tool events or open popups on the running
 * scene, so the panel itself never touches the drawing. In the other direction, events and
 * notifications recolour the pencil stroke and switch the undo button. That button's enabled state
 * is the only record of whether undo is offered, and it is saved while a send awaits confirmation.
 */
#include "game/view/panels/DrawControlPanel.h"

#include <new>

#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/CustomButton.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolTrashNotifyEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/PalletteColorChangeEvent.h"
#include "game/view/panels/SizeSelectPanel.h"
#include "game/view/panels/TrashDrawingMenu.h"
#include "ui/ImageView.h"

using cocos2d::ui::Widget;

namespace {

const char* const kStrokeFrame = "stroke_pen_selected.png";
const char* const kToolMarkerFrame = "frame_pensize_selected.png";
// Above the tools, which are added at 0, so an open size column covers them.
constexpr int kSizePanelZOrder = 2;

cocos2d::Color3B rgb(const cocos2d::Color4B& c) {
    return cocos2d::Color3B(c.r, c.g, c.b);
}

// Gives null when the button can't be created; init checks its buttons together afterwards.
CustomButton* makeButton(const std::string& normal, const std::string& pressed,
                         const Widget::ccWidgetClickCallback& click) {
    CustomButton* button = CustomButton::create(normal, pressed, "", Widget::TextureResType::PLIST);
    if (!button) return nullptr;
    button->setTouchEnabled(true);
    button->addClickEventListener(click);
    return button;
}

// A child's position counts from its parent's lower left corner, so a child with a middle anchor
// is centred here: (20, 20) in a 40 by 40 node.
cocos2d::Vec2 centreOf(const cocos2d::Node* node) {
    return cocos2d::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2);
}

cocos2d::__NotificationCenter* notifications() {
    return cocos2d::__NotificationCenter::getInstance();
}

}  // namespace

// The result is autoreleased, or null when an image or a size column is missing. Deleting a
// half-built panel runs the destructor, which therefore uses none of the child nodes.
DrawControlPanel* DrawControlPanel::create() {
    auto* panel = new (std::nothrow) DrawControlPanel();
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

DrawControlPanel::~DrawControlPanel() {
    // Panels are rebuilt with every overlay: nothing may call into a destroyed one.
    EventManager::GetInstance()->UnRegisterForEvent<DrawControlPanel, PalletteColorChangeEvent>(
        this, &DrawControlPanel::callbackfunc);
    EventManager::GetInstance()->UnRegisterForEvent<DrawControlPanel, ToolTrashNotifyEvent>(
        this, &DrawControlPanel::callbackfunc);
    // The notification center keeps plain pointers and does not retain its observers, so a missing
    // removal would leave it calling freed memory. A new observer in init needs its removal here.
    notifications()->removeObserver(this, GameboardNotificationNames::PenUp);
    notifications()->removeObserver(this, GameboardNotificationNames::SendDrawingCancel);
}

bool DrawControlPanel::init() {
    if (!cocos2d::Layer::init()) return false;
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();

    cocos2d::Sprite* background = cocos2d::Sprite::createWithSpriteFrameName("bg_colorpicker.png");
    if (!background) return false;
    background->setAnchorPoint(cocos2d::Vec2::ZERO);
    background->setScaleX(visible.width / background->getBoundingBox().size.width);
    addChild(background);

    pencilButton =
        makeButton("icon_pencil_small.png", "", [this](cocos2d::Ref* s) { pencilButtonCallback(s); });
    // The stroke lies on top of the pencil and takes touches itself, so it needs the same
    // callback; otherwise a press on the middle of the tool would do nothing.
    pencilColorStroke = makeButton(kStrokeFrame, "", [this](cocos2d::Ref* s) { pencilButtonCallback(s); });
    CustomButton* eraser =
        makeButton("button_eraser_large.png", "", [this](cocos2d::Ref* s) { eraserButtonCallback(s); });
    eraserFrame = cocos2d::ui::ImageView::create(kStrokeFrame, Widget::TextureResType::PLIST);
    undoButton = makeButton("button_undoarrow.png", "", [this](cocos2d::Ref* s) { undoButtonCallback(s); });
    trashButton = makeButton("button_trashcan.png", "button_trashcan_open.png",
                             [this](cocos2d::Ref* s) { trashButtonCallback(s); });
    doneButton = makeButton("button_done.png", "", [this](cocos2d::Ref* s) { doneButtonCallback(s); });
    // Everything below uses these pointers without further checks, so a new tool belongs in this
    // condition too.
    if (!pencilButton || !pencilColorStroke || !eraser || !eraserFrame || !undoButton || !trashButton ||
        !doneButton) {
        return false;
    }

    pencilColorStroke->setColor(cocos2d::Color3B::BLACK);
    pencilColorStroke->setButtonColorChange(false);
    pencilColorStroke->setPosition(centreOf(pencilButton));
    pencilButton->addChild(pencilColorStroke);

    // An image view ignores touches by default. With this and the shared callback, the rim around
    // the eraser icon works like the icon.
    eraserFrame->setTouchEnabled(true);
    eraserFrame->addClickEventListener([this](cocos2d::Ref* s) { eraserButtonCallback(s); });
    eraserFrame->setColor(cocos2d::Color3B::WHITE);
    eraser->setPosition(centreOf(eraserFrame));
    eraserFrame->addChild(eraser);

    // There is no stroke to take back yet; onPenUp switches the button on.
    undoButton->setEnabled(false);
    trashButton->setButtonColorChange(false);
    trashButton->setEnabled(true);
    doneButton->setEnabled(true);

    // The strip is as high as the done button plus a margin. With a button of 40, a margin of 5
    // and an image 30 high the factor is 45 / 30 = 1.5. The content size is used because it
    // ignores scale.
    background->setScaleY((doneButton->getContentSize().height + DisplaySettings::DefaultMarginY) /
                          background->getContentSize().height);
    // Read after both scales are set, since the bounding box is the size as drawn and the layout
    // depends on it.
    const cocos2d::Size strip = background->getBoundingBox().size;
    // The pencil and the eraser look alike but for their icons: a mark between the strip and the
    // tools, behind the one in use, tells the player which of them the next stroke takes.
    toolMarker = cocos2d::Sprite::createWithSpriteFrameName(kToolMarkerFrame);
    if (!toolMarker) return false;
    // The mark is half a margin wider than the tool's frame, so it shows as a rim. A frame of 36
    // and a margin of 10 give 41, and an 82 point image is scaled by 0.5.
    const float markerSide = eraserFrame->getContentSize().width + DisplaySettings::DefaultMarginX / 2;
    toolMarker->setScale(markerSide / toolMarker->getContentSize().width);
    // Must be added before placeButtons: at equal z order the earlier child is drawn first, which
    // puts the mark behind the tools.
    addChild(toolMarker);
    placeButtons(strip);
    // The pencil is the starting tool. This has to follow placeButtons, because the mark copies
    // the position given there.
    markTool(pencilButton);

    const cocos2d::Vec2 above =
        pencilButton->getPosition() + cocos2d::Vec2(0, pencilButton->getContentSize().height);
    pencilSizePanel = SizeSelectPanel::create();
    eraserSizePanel = SizeSelectPanel::create();
    if (!pencilSizePanel || !eraserSizePanel) return false;
    // Both columns start above the pencil and hidden. The tool callbacks move a column over its
    // own button before showing it.
    for (SizeSelectPanel* column : {pencilSizePanel, eraserSizePanel}) {
        column->setPosition(above);
        column->setVisible(false);
        addChild(column, kSizePanelZOrder);
    }
    setContentSize(strip);

    // Registration waits until the buttons and columns exist, because most handlers use them
    // unchecked.
    EventManager::GetInstance()->RegisterForEvent<DrawControlPanel, PalletteColorChangeEvent>(
        this, &DrawControlPanel::callbackfunc);
    EventManager::GetInstance()->RegisterForEvent<DrawControlPanel, ToolTrashNotifyEvent>(
        this, &DrawControlPanel::callbackfunc);
    inputEnable = true;
    // The null object means that the notification is accepted from any sender.
    notifications()->addObserver(this, callfuncO_selector(DrawControlPanel::onPenUp),
                                 GameboardNotificationNames::PenUp, nullptr);
    notifications()->addObserver(this, callfuncO_selector(DrawControlPanel::onSendDrawingCancel),
                                 GameboardNotificationNames::SendDrawingCancel, nullptr);
    return true;
}

// Sets the centres of the tools from left to right, each measured from the one before, while the
// done button is measured from the right edge. It also adds them to the panel, so it may run only
// once: adding a node that already has a parent is an error.
void DrawControlPanel::placeButtons(const cocos2d::Size& strip) {
    const float visibleWidth = cocos2d::Director::getInstance()->getVisibleSize().width;
    const float y = 0.5f * strip.height;
    // An eighth of the strip, so 40 on a strip 320 wide. The eraser then follows by one stroke
    // width and a margin: with 36 and 10 its centre is at 86.
    const float pencilX = 0.125f * strip.width;
    const float eraserX =
        pencilX + pencilColorStroke->getContentSize().width + DisplaySettings::DefaultMarginX;
    const float doneX =
        visibleWidth - 0.5f * doneButton->getContentSize().width - DisplaySettings::DoubleMarginX;
    const float undoX =
        eraserX + 0.5f * eraserFrame->getContentSize().width + 1.5f * DisplaySettings::DoubleMarginX;
    const float trashX =
        undoX + 0.5f * undoButton->getContentSize().width + 2.5f * DisplaySettings::DefaultMarginX;
    pencilButton->setPosition(cocos2d::Vec2(pencilX, y));
    eraserFrame->setPosition(cocos2d::Vec2(eraserX, y));
    undoButton->setPosition(cocos2d::Vec2(undoX, y));
    trashButton->setPosition(cocos2d::Vec2(trashX, y));
    doneButton->setPosition(cocos2d::Vec2(doneX, y));
    addChild(pencilButton, 0);
    addChild(eraserFrame, 0);
    addChild(undoButton, 0);
    addChild(trashButton, 0);
    addChild(doneButton, 0);
}

// The position is copied as it stands, so the tool must be a direct child of the panel. That is
// why the eraser's frame is passed and not the icon inside it, whose position is relative to the
// frame.
void DrawControlPanel::markTool(const cocos2d::Node* tool) {
    toolMarker->setPosition(tool->getPosition());
}

// Changes visibility only: the selected tool, its mark and the columns' positions stay as they
// are.
void DrawControlPanel::ShowPanels(bool pencilSizesVisible, bool eraserSizesVisible) {
    pencilSizePanel->setVisible(pencilSizesVisible);
    eraserSizePanel->setVisible(eraserSizesVisible);
}

// A size below 1 means no change for that tool: (3, 0) selects 3 for the pencil and leaves the
// eraser's column alone.
void DrawControlPanel::setPenSizes(int pencilSize, int eraserSize) {
    if (pencilSize >= 1) pencilSizePanel->selectSize(pencilSize);
    if (eraserSize >= 1) eraserSizePanel->selectSize(eraserSize);
}

void DrawControlPanel::hideSizePanels() {
    ShowPanels(false, false);
}

// Chooses the pencil and opens its sizes, closing the eraser's so the two columns are never open
// together. Pressing again keeps the column open, since this does not toggle.
void DrawControlPanel::pencilButtonCallback(cocos2d::Ref*) {
    eraserSizePanel->setVisible(false);
    pencilSizePanel->setPosition(pencilButton->getPosition() +
                                 cocos2d::Vec2(0, pencilButton->getContentSize().height));
    pencilSizePanel->setVisible(true);
    markTool(pencilButton);
    ToolEraserEnabledEvent event(false);
    EventManager::GetInstance()->FireEvent(&event);
}

void DrawControlPanel::eraserButtonCallback(cocos2d::Ref*) {
    pencilSizePanel->setVisible(false);
    eraserSizePanel->setPosition(eraserFrame->getPosition() +
                                 cocos2d::Vec2(0, eraserFrame->getContentSize().height));
    eraserSizePanel->setVisible(true);
    markTool(eraserFrame);
    // The same event type serves both tools: true turns the eraser on, and the pencil's callback
    // sends false.
    ToolEraserEnabledEvent event(true);
    EventManager::GetInstance()->FireEvent(&event);
}

// The enabled flag and the colour must change together, or the button would look usable while it
// is off.
void DrawControlPanel::disableUndo() {
    undoButton->setEnabled(false);
    undoButton->setColor(rgb(DisplaySettings::ColorGreyHighlight));
}

void DrawControlPanel::undoButtonCallback(cocos2d::Ref*) {
    if (!inputEnable) return;
    // Undo goes back one step only: after a press the button stays off until the next stroke ends
    // and onPenUp enables it.
    disableUndo();
    hideSizePanels();
    ToolUndoEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

// Only asks for confirmation through a menu. Undo stays as it is until ToolTrashNotifyEvent
// arrives, so opening the menu alone does not lose it.
void DrawControlPanel::trashButtonCallback(cocos2d::Ref*) {
    if (!inputEnable) return;
    hideSizePanels();
    TrashDrawingMenu* menu = TrashDrawingMenu::create();
    if (menu) cocos2d::Director::getInstance()->getRunningScene()->addChild(menu);
}

void DrawControlPanel::doneButtonCallback(cocos2d::Ref*) {
    hideSizePanels();
    // Saved before the popup opens, for onSendDrawingCancel to restore from.
    undoOnBeforeSend = undoButton->isEnabled();
    DrawingSendConfirmationPopup* popup = DrawingSendConfirmationPopup::create();
    if (!popup) return;
    // The popup goes on the running scene so that it is not bound to this strip's place. The tag
    // lets other code find it there.
    cocos2d::Director::getInstance()->getRunningScene()->addChild(popup, kSendConfirmationZOrder,
                                                                  kSendConfirmationTag);
}

// Recolours the pencil's stroke only. The marked tool stays the same, so picking a colour here
// does not leave the eraser.
void DrawControlPanel::callbackfunc(PalletteColorChangeEvent* event) {
    pencilColorStroke->setColor(event->color);
}

void DrawControlPanel::callbackfunc(ToolTrashNotifyEvent*) {
    if (!undoButton) return;
    disableUndo();
}

// The end of a stroke gives undo something to take back.
void DrawControlPanel::onPenUp(cocos2d::Ref*) {
    if (!undoButton) return;
    undoButton->setEnabled(true);
    undoButton->setColor(rgb(DisplaySettings::ColorLightGray));
}

// Undo comes back only as it was before the send was asked for: off after an undo or a trash, or
// before the first stroke, a cancelled send would otherwise offer to take back a stroke the track
// no longer holds, and the canvas would show it again.
void DrawControlPanel::onSendDrawingCancel(cocos2d::Ref*) {
    if (undoOnBeforeSend) {
        undoButton->setEnabled(true);
        undoButton->setColor(cocos2d::Color3B::WHITE);
    }
    // The saved value serves one cancel only, so a repeated notification can't bring back undo
    // after it was used.
    undoOnBeforeSend = false;
    // These two come back whatever the undo state was, because neither depends on a stroke having
    // been drawn.
    doneButton->setEnabled(true);
    trashButton->setEnabled(true);
}
