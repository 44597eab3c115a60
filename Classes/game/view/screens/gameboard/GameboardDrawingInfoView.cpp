/*
 * Shows the tap card first and swaps it for the drawing panels when removeInfoView runs. init
 * builds the card and sets the starting visibility, and layout stacks title, squiggle and hand on
 * it. PlugIntoCanvas fills the canvas's static links, through which the canvas creates, updates,
 * places and removes its ink meter and switches the panels' input. It has to run before the canvas
 * uses those links. The current meter is kept alive by one static slot shared by all overlays.
 */
#include "game/view/screens/gameboard/GameboardDrawingInfoView.h"

#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/screens/gameboard/InkMeter.h"
#include "ui/Widget.h"

using cocos2d::Size;
using cocos2d::Vec2;

namespace {

// The squiggle overlaps the hand by this much and sits twice the offset to its right.
constexpr float kHandOverlap = 24;
constexpr float kHandOffsetX = 7.5f;

cocos2d::Sprite* frameSprite(const char* name) {
    cocos2d::Sprite* sprite = cocos2d::Sprite::createWithSpriteFrameName(name);
    // A missing frame gives an empty sprite of zero size, so layout can measure it without a null
    // check.
    return sprite ? sprite : cocos2d::Sprite::create();
}

GameboardDrawingInfoView* drawingView(AbstractGameboardInfoView* view) {
    // The canvas knows only the abstract overlay. Any other kind of overlay, or none, gives null
    // here, and the links then skip their call.
    return dynamic_cast<GameboardDrawingInfoView*>(view);
}

// The canvas keeps a plain pointer to its meter; the meter stays alive until the canvas lets it go,
// even while no overlay holds it.
InkMeter*& heldMeter() {
    static InkMeter* meter = nullptr;
    return meter;
}

void holdMeter(InkMeter* meter) {
    // The new meter is retained before the old one is released, so passing the meter already held
    // does not destroy it. Null just empties the slot.
    if (meter) meter->retain();
    if (heldMeter()) heldMeter()->release();
    heldMeter() = meter;
}

}  // namespace

GameboardDrawingInfoView* GameboardDrawingInfoView::create() {
    auto* view = new (std::nothrow) GameboardDrawingInfoView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

void GameboardDrawingInfoView::PlugIntoCanvas() {
    DrawingArea::Links& links = DrawingArea::GetLinks();
    links.createInkMeter = [] {
        InkMeter* meter = InkMeter::create();
        // Holding a new meter also releases the one before it, so at most one is held at a time.
        holdMeter(meter);
        return meter;
    };
    links.setMeterValue = [](InkMeter* meter, float value) {
        if (meter) meter->setMeterValue(value);
    };
    links.addInkMeterNode = [](AbstractGameboardInfoView* view, InkMeter* meter) {
        if (GameboardDrawingInfoView* drawing = drawingView(view)) drawing->addInkMeterNode(meter);
    };
    links.removeInkMeterNode = [](AbstractGameboardInfoView* view, InkMeter* meter) {
        if (GameboardDrawingInfoView* drawing = drawingView(view)) drawing->removeInkMeterNode(meter);
        // The hold ends only after the overlay has let the meter go, because this release may
        // destroy it. Removing an older meter leaves a newer one held. This runs even when the
        // view is not a drawing overlay.
        if (meter == heldMeter()) holdMeter(nullptr);
    };
    links.enableAllInputControls = [](AbstractGameboardInfoView* view, bool enable) {
        if (GameboardDrawingInfoView* drawing = drawingView(view)) drawing->enableAllInputControls(enable);
    };
    links.sendDrawingForcefully = [] { DrawingSendConfirmationPopup::SendDrawingForcefully(nullptr); };
}

GameboardDrawingInfoView::GameboardDrawingInfoView() {
    // The centre does not retain its observers, so the destructor has to remove this one. The null
    // sender means the notification is taken from whoever posts it.
    cocos2d::__NotificationCenter::getInstance()->addObserver(
        this, callfuncO_selector(GameboardDrawingInfoView::onFocusShifted), GameboardNotificationNames::HideSizePanel,
        nullptr);
}

GameboardDrawingInfoView::~GameboardDrawingInfoView() {
    cocos2d::__NotificationCenter::getInstance()->removeObserver(this, GameboardNotificationNames::HideSizePanel);
}

bool GameboardDrawingInfoView::init() {
    if (!AbstractGameboardInfoView::init()) return false;
    tapToTitle->setString(LocalizationManager::GetInstance()->GetLanguageString("game_screen.tap_to_draw"));
    const float cardWidth = tapToPanel->getContentSize().width;
    const float titleWidth = tapToTitle->getContentSize().width;
    // A long translation is squeezed in width only: a title of 250 on a card of 200 gets scale
    // 0.8. Its height stays as it was, so the stack in layout is not affected.
    if (titleWidth > cardWidth) tapToTitle->setScaleX(cardWidth / titleWidth);

    squiggleSprite = frameSprite("blue_squiggle.png");
    // Anchored at the bottom centre, as is the hand, so that layout can place both by their lower
    // edges.
    squiggleSprite->setAnchorPoint(Vec2(0.5f, 0));
    tapToPanel->addChild(squiggleSprite);
    handSprite = frameSprite("hand.png");
    handSprite->setAnchorPoint(Vec2(0.5f, 0));
    tapToPanel->addChild(handSprite);

    // The canvas hangs from the colour panel's lower edge.
    if (colorSelectPanel) topPosition = colorSelectPanel->getPositionY();
    // The starting state: the card is shown and both panels are hidden. removeInfoView turns these
    // same switches round.
    ShowDrawingTitleBar(true);
    ShowColorSelectPanel(false);
    ShowDrawControlPanel(false);
    ShowTapToPanel(true);
    enableForInput(true);
    // Runs last, since it measures the title's final text and both sprites.
    layout();
    return true;
}

void GameboardDrawingInfoView::layout() {
    const Size card = tapToPanel->getContentSize();
    const float titleHeight = tapToTitle->getContentSize().height;
    const float handHeight = handSprite->getContentSize().height;
    // With title 20, double margin 10, squiggle 40 and hand 60, the stack is 106 high. On a card
    // of 206 the base is 50, so the hand starts at 50, the squiggle at 86, and the title is
    // centred at 146, with the margin of 10 between it and the squiggle.
    const float stack = titleHeight + DisplaySettings::DoubleMarginY + squiggleSprite->getContentSize().height +
                        handHeight - kHandOverlap;
    const float cx = card.width / 2;
    const float base = (card.height - stack) / 2;
    handSprite->setPosition(Vec2(cx - kHandOffsetX, base));
    squiggleSprite->setPosition(Vec2(cx + kHandOffsetX, base + handHeight - kHandOverlap));
    tapToTitle->setPosition(Vec2(cx, base + stack - titleHeight / 2));
}

void GameboardDrawingInfoView::removeInfoView() {
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
    enableForInput(false);
    ShowColorSelectPanel(true);
    ShowDrawControlPanel(true);
    ShowTapToPanel(false);
}

int GameboardDrawingInfoView::getDrawingAreaBottomPosition(Size) {
    if (!drawControlPanel) return 0;
    // The canvas must end above the control panel, so the panel's height is the room kept free; a
    // fraction is cut off. The size passed in plays no part.
    return static_cast<int>(drawControlPanel->getContentSize().height);
}

void GameboardDrawingInfoView::adjustOnDrawingAreaSize(Size size) {
    const float controlHeight = drawControlPanel ? drawControlPanel->getContentSize().height : 0;
    // The panel's lower edge: with the top at 400, a canvas of 300 and a panel of 60 it is 40. The
    // panel then fills 40 to 100 and the background 0 to 40.
    const float y = topPosition - size.height - controlHeight;
    // When canvas and panel together are higher than the space, the panel and the background stay
    // where they are.
    if (y < 0) return;
    if (drawControlPanel) drawControlPanel->setPosition(Vec2(drawControlPanel->getPositionX(), y));
    redrawBottomBG(Size(DisplaySettings::VisibleSize.width, y));
}

void GameboardDrawingInfoView::onFocusShifted(cocos2d::Ref*) {
    if (drawControlPanel) drawControlPanel->ShowPanels(false, false);
}

void GameboardDrawingInfoView::setInitialPenSizes(int pencilSize, int eraserSize) {
    if (drawControlPanel) drawControlPanel->setPenSizes(pencilSize, eraserSize);
}

void GameboardDrawingInfoView::enableAllInputControls(bool enable) {
    if (colorSelectPanel) colorSelectPanel->setInputEnable(enable);
    if (drawControlPanel) drawControlPanel->setInputEnable(enable);
}

void GameboardDrawingInfoView::addInkMeterNode(InkMeter* meter) {
    if (!meter) return;
    meter->setAnchorPoint(Vec2(0, 0));
    // Reads the panel's present position, so the panel should already have been moved by
    // adjustOnDrawingAreaSize. A panel at 40 with height 60 has its top at 100, and a meter 20
    // high then goes to 90.
    const float panelTop = drawControlPanel ? drawControlPanel->getPositionY() +
                                                  drawControlPanel->getContentSize().height
                                            : 0;
    // The meter's middle lies on the control panel's top edge.
    meter->setPositionY(panelTop - meter->getContentSize().height / 2);
    addChild(meter);
}

void GameboardDrawingInfoView::removeInkMeterNode(InkMeter* meter) {
    if (!meter) return;
    // Cleanup also stops the meter's actions and schedules. The static hold keeps the object
    // itself alive until the canvas link releases it.
    removeChild(meter, true);
}
