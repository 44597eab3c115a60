/*
 * Builds the overlay of a board screen once, in init, and afterwards only switches its parts on
 * and off through the Show methods. The title bar is laid out first, because the panels, the card
 * and the timer hint are placed from it and its lower edge becomes the top limit given to the
 * canvas. Two touch paths end in OnTapToPanelClicked: the card's own listener while tapToArmed is
 * true, and the layer's listener once enableForInput has registered it. That method posts the
 * notifications, disarms the card and hands over to the subclass through removeInfoView.
 */
#include "game/view/screens/gameboard/AbstractGameboardInfoView.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "LocalizationManager.h"
#include "Tutorial.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "base/Touch.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/Tooltip.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "ui/Widget.h"

using cocos2d::Size;
using cocos2d::Vec2;

namespace {

const char* const kFillFrame = "fill_rect.png";
const char* const kDividerFrame = "UIAtlas/InfoView-Divider.png";
const char* const kBannerName = "gameInfoScreen";
const cocos2d::Color3B kBottomColour(219, 224, 219);
constexpr float kPanelGap = 3;
constexpr float kCardAbovePanel = 20;
constexpr float kTooltipWidth = 100;

// An atlas frame, or an empty sprite where the atlas lacks it.
cocos2d::Sprite* frameSprite(const char* name) {
    cocos2d::Sprite* sprite = cocos2d::Sprite::createWithSpriteFrameName(name);
    // The empty sprite has a zero size, so code that divides by a frame's width or height has to
    // test it first.
    return sprite ? sprite : cocos2d::Sprite::create();
}

// Observers run synchronously inside this call, so whatever they change has already happened when
// it returns.
void post(const char* name) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(name);
}

// A registry without a board model and a null model both read as STATE_NONE, so the overlay can be
// built before a board exists.
int currentState() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return GameboardModel::STATE_NONE;
    auto* model = registry->get<GameboardModel>(Model::GAMEBOARD);
    return model ? model->getState() : GameboardModel::STATE_NONE;
}

}  // namespace

AbstractGameboardInfoView::AbstractGameboardInfoView() = default;

AbstractGameboardInfoView::~AbstractGameboardInfoView() {
    // The release balances the retain in createTouchListener. The dispatcher knows the listener
    // only while inputEnabled is true, hence the inner test.
    if (touchListener) {
        if (inputEnabled) _eventDispatcher->removeEventListener(touchListener);
        touchListener->release();
    }
}

bool AbstractGameboardInfoView::hasSeenTutorial(int mask) {
    return Tutorial::HasSeenTutorialPopup(static_cast<unsigned>(mask));
}

void AbstractGameboardInfoView::markTutorialSeen(int mask) {
    Tutorial::SetTutorialPopupSeen(static_cast<unsigned>(mask));
}

bool AbstractGameboardInfoView::init() {
    if (!cocos2d::Layer::init()) return false;
    // The layer stands at the visible origin, so its children are placed in coordinates that start
    // at the corner of the visible area.
    setPosition(DisplaySettings::Origin);
    const int state = currentState();
    const Size visible = DisplaySettings::VisibleSize;

    // The order of these steps matters: createPanels reads the title bar's position, and
    // createTapToCard reads the heights of both panels.
    createBottomBackground(visible);
    titleBar = DrawingTitleBar::create();
    titleBar->setAnchorPoint(Vec2(0, 0));
    const float titleHeight = titleBar->getContentSize().height;
    titleBar->setPosition(Vec2(0, visible.height - titleHeight));
    addChild(titleBar);
    createPanels();
    createTapToCard(visible, titleHeight);
    createDividers();
    createGuessTimerTooltip(visible, titleHeight, state);
    // Both hooks are virtual and run while init is still working: the bar, panels, card and
    // tooltip exist by now, but topPosition is still 0 and touchListener still null.
    createIcons();
    addNodes();
    createTouchListener();
    // With its anchor at the bottom left, the bar's y is its lower edge: a view 480 high with a
    // bar of 40 gives 440.
    topPosition = titleBar->getPositionY();

    // The starting state shows the title bar alone. These calls are virtual, so a subclass
    // override already runs here.
    ShowBGBottom(false);
    ShowDrawingTitleBar(true);
    ShowColorSelectPanel(false);
    ShowDrawControlPanel(false);
    ShowTapToPanel(false);
    return true;
}

void AbstractGameboardInfoView::createBottomBackground(const Size& visible) {
    bottomBackground = frameSprite(kFillFrame);
    bottomBackground->setAnchorPoint(Vec2(0, 0));
    const float width = bottomBackground->getBoundingBox().size.width;
    // Only the width is stretched here; the height waits for redrawBottomBG, which gets it from
    // the caller.
    if (width > 0) bottomBackground->setScaleX(visible.width / width);
    bottomBackground->setColor(kBottomColour);
    addChild(bottomBackground);
}

void AbstractGameboardInfoView::createPanels() {
    colorSelectPanel = ColorSelectPanel::create();
    if (colorSelectPanel) {
        colorSelectPanel->setAnchorPoint(Vec2(0, 0));
        const float height = colorSelectPanel->getContentSize().height;
        // For a bar at 440 and a panel 60 high this gives 440 - 30 - 3 = 407.
        colorSelectPanel->setPosition(Vec2(0, titleBar->getPositionY() - 0.5f * height - kPanelGap));
        addChild(colorSelectPanel);
    }
    drawControlPanel = DrawControlPanel::create();
    if (drawControlPanel) {
        drawControlPanel->setAnchorPoint(Vec2(0, 0));
        drawControlPanel->setPosition(Vec2(0, 0));
        addChild(drawControlPanel);
    }
}

void AbstractGameboardInfoView::createTapToCard(const Size& visible, float titleHeight) {
    tapToBackground = frameSprite(kFillFrame);
    tapToBackground->setAnchorPoint(Vec2(0, 0));
    tapToBackground->setPosition(Vec2(0, 0));
    const Size frame = tapToBackground->getContentSize();
    // The background covers all but the title bar: in a 320 x 480 view with a bar of 40, a 10 x 10
    // frame is scaled by 32 and 44.
    if (frame.width > 0 && frame.height > 0) {
        tapToBackground->setScaleX(visible.width / frame.width);
        tapToBackground->setScaleY((visible.height - titleHeight) / frame.height);
    }
    addChild(tapToBackground);

    // A panel that could not be created counts as height 0, and the card takes over its room.
    const float colourHeight = colorSelectPanel ? colorSelectPanel->getContentSize().height : 0;
    const float controlHeight = drawControlPanel ? drawControlPanel->getContentSize().height : 0;
    tapToPanel = cocos2d::ui::Widget::create();
    tapToPanel->setAnchorPoint(Vec2(0, 0));
    tapToPanel->setPosition(Vec2(0, controlHeight + kCardAbovePanel));
    // In a view 480 high with a title bar of 40 and two panels of 60, the card starts at 60 + 20 =
    // 80 and is 480 - 40 - 60 - 60 = 320 high.
    tapToPanel->setContentSize(
        Size(visible.width, visible.height - titleHeight - colourHeight - controlHeight));

    // While armed the card takes the first touch wherever it lands, so that nothing under the
    // overlay moves before the turn has started.
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Once disarmed the card declines the touch, which then passes on to the nodes beneath it.
    listener->onTouchBegan = [this](cocos2d::Touch*, cocos2d::Event*) { return tapToArmed; };
    listener->onTouchMoved = [](cocos2d::Touch*, cocos2d::Event*) {};
    listener->onTouchEnded = [this](cocos2d::Touch*, cocos2d::Event*) { OnTapToPanelClicked(tapToPanel); };
    // Scene graph priority asks a child before the layer it lies on. The armed card swallows the
    // touch, so the layer's own listener does not run OnTapToPanelClicked a second time for the
    // same tap.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, tapToPanel);
    addChild(tapToPanel, kCardZOrder);

    // Both labels start empty and unplaced. Their anchor is the bottom centre, so a position given
    // later sets the middle of the text's lower edge.
    tapToTitle =
        cocos2d::Label::createWithTTF("", Fonts::GOTHAM_BLACK, 14, Size::ZERO,
                                      cocos2d::TextHAlignment::CENTER, cocos2d::TextVAlignment::CENTER);
    tapToTitle->setAnchorPoint(Vec2(0.5f, 0));
    tapToTitle->setTextColor(DisplaySettings::ColorLightGray);
    tapToPanel->addChild(tapToTitle);
    tapToSubtitle = cocos2d::Label::createWithTTF("", Fonts::GOTHAMNARROW_BOLD, 8, Size::ZERO,
                                                  cocos2d::TextHAlignment::CENTER);
    tapToSubtitle->setAnchorPoint(Vec2(0.5f, 0));
    tapToSubtitle->setTextColor(DisplaySettings::ColorMayaBlue);
    tapToPanel->addChild(tapToSubtitle);
}

void AbstractGameboardInfoView::createDividers() {
    // Iterates over the addresses of the two members, so that the assignment in the loop fills the
    // fields themselves.
    for (cocos2d::Sprite** divider : {&dividerTop, &dividerBottom}) {
        *divider = frameSprite(kDividerFrame);
        (*divider)->setAnchorPoint(Vec2(0, 0.5f));
        (*divider)->setPosition(Vec2(0, 0));
        // Nothing places the dividers: left shown at the origin they drew a grey line along the board's
        // bottom edge, half outside the window.
        (*divider)->setVisible(false);
        addChild(*divider);
    }
}

void AbstractGameboardInfoView::createGuessTimerTooltip(const Size& visible, float titleHeight, int state) {
    guessTimerTooltip = Tooltip::create(kTooltipWidth);
    guessTimerTooltip->SetText(LocalizationManager::GetInstance()->GetLanguageString("tooltip.guess_timer"),
                               true);
    addChild(guessTimerTooltip, kTooltipZOrder);
    // The pointer aims at the bar's right end, half a bar height in from the edge: width 320 and
    // bar height 40 give x = 300, at the bar's lower edge.
    guessTimerTooltip->SetPointerPosition(Vec2(visible.width - 0.5f * titleHeight, titleBar->getPositionY()),
                                          TTPointerTop);
    guessTimerTooltip->setVisible(false);
    // The tooltip exists in every state and is merely hidden, so onTouchBegan and the getter can
    // use it whichever mode is running.
    if (state != kTimedGameState || hasSeenTutorial(kGuessTimerTutorialMask)) return;
    guessTimerTooltip->setVisible(true);
    // Marked at once: the hint is shown once per user, even when the overlay is left untouched.
    markTutorialSeen(kGuessTimerTutorialMask);
}

void AbstractGameboardInfoView::createTouchListener() {
    touchListener = cocos2d::EventListenerTouchOneByOne::create();
    // The listener is created autoreleased and is not registered yet. Without this retain it would
    // be gone before enableForInput could use it, or after the first time input is switched off.
    touchListener->retain();
    touchListener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
    // A touch cancelled by the system counts as a finished one, so it closes the overlay too.
    touchListener->onTouchCancelled = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
}

void AbstractGameboardInfoView::onEnter() {
    TRQBridgeGameToApp::getBridge()->showBanner(kBannerName);
    cocos2d::Layer::onEnter();
}

void AbstractGameboardInfoView::onExit() {
    TRQBridgeGameToApp::getBridge()->hideBanner();
    cocos2d::Layer::onExit();
}

void AbstractGameboardInfoView::ShowDrawingTitleBar(bool show) {
    if (titleBar) titleBar->setVisible(show);
}

void AbstractGameboardInfoView::ShowColorSelectPanel(bool show) {
    if (colorSelectPanel) colorSelectPanel->setVisible(show);
}

void AbstractGameboardInfoView::ShowDrawControlPanel(bool show) {
    if (drawControlPanel) drawControlPanel->setVisible(show);
}

void AbstractGameboardInfoView::ShowTapToPanel(bool show) {
    // The card and its background are siblings, not parent and child, so hiding one does not hide
    // the other.
    if (tapToPanel) tapToPanel->setVisible(show);
    if (tapToBackground) tapToBackground->setVisible(show);
}

void AbstractGameboardInfoView::ShowBGBottom(bool show) {
    if (bottomBackground) bottomBackground->setVisible(show);
}

int AbstractGameboardInfoView::getDrawingAreaTopPosition() {
    // A title bar below the layer's origin would give a negative limit; it is reported as 0, and
    // fractions are cut off.
    if (topPosition < 0) return 0;
    return static_cast<int>(topPosition);
}

int AbstractGameboardInfoView::getDrawingAreaBottomPosition(Size size) {
    // With the top at 440, a canvas 333 high ends at 107; one 500 high would end at -60 and is
    // held at 0.
    const int bottom = static_cast<int>(static_cast<float>(getDrawingAreaTopPosition()) - size.height);
    return bottom < 0 ? 0 : bottom;
}

void AbstractGameboardInfoView::enableForInput(bool enable) {
    // The dispatcher must not be given a listener that is already registered, so a repeated call
    // with the same value has to stop here.
    if (enable == inputEnabled) return;
    inputEnabled = enable;
    if (enable) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(touchListener, this);
    } else {
        _eventDispatcher->removeEventListener(touchListener);
    }
}

// The sender is ignored. Unpause goes out on every call, TapToStart only while the card is armed,
// and after Unpause. Removal comes last because removeInfoView belongs to the subclass and may end
// the overlay's time on screen.
void AbstractGameboardInfoView::OnTapToPanelClicked(cocos2d::Ref*) {
    post(GameboardNotificationNames::Unpause);
    if (tapToArmed) post(GameboardNotificationNames::TapToStart);
    tapToArmed = false;
    removeInfoView();
}

void AbstractGameboardInfoView::redrawBottomBG(Size size) {
    if (!bottomBackground) return;
    const float height = bottomBackground->getContentSize().height;
    // An empty sprite has no height to scale from; it is hidden and the division below is not
    // reached.
    if (height <= 0) {
        ShowBGBottom(false);
        return;
    }
    bottomBackground->setScaleY(bottomBackground->getScaleY() * size.height / height);
    ShowBGBottom(true);
}

// Returning true claims the touch, which leads to onTouchEnded and closes the overlay; returning
// false leaves the overlay as it is.
bool AbstractGameboardInfoView::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event*) {
    const Size visible = DisplaySettings::VisibleSize;
    const float titleHeight = titleBar ? titleBar->getContentSize().height : 0;
    // Touches on the title bar's strip are the bar's own.
    const Vec2 inView = convertToNodeSpace(touch->getLocationInView());
    if (cocos2d::Rect(0, 0, visible.width, titleHeight).containsPoint(inView)) return false;

    // Read before the tooltip is hidden on the next line, since the answer decides how this touch
    // is treated.
    const bool tooltipWasVisible = guessTimerTooltip && guessTimerTooltip->isVisible();
    if (guessTimerTooltip) guessTimerTooltip->setVisible(false);
    markTutorialSeen(kGuessTimerTutorialMask);
    if (!tooltipWasVisible) return true;

    const Size tip = guessTimerTooltip->getContentSize();
    // The area of the hint hangs from the middle of the title bar at the right edge: with a 320 x
    // 480 view, a bar of 40 and a tip of 100 x 30, it spans x 220 to 320 and y 430 to 460.
    const cocos2d::Rect tipRect(
        visible.width - tip.width,
        visible.height - 0.5f * DisplaySettings::GameScreenTitleBarHeight - tip.height, tip.width,
        tip.height);
    // A tap on the visible hint only dismisses the hint; a tap elsewhere also goes on to close the
    // overlay.
    return !tipRect.containsPoint(convertToNodeSpace(touch->getLocation()));
}

void AbstractGameboardInfoView::onTouchMoved(cocos2d::Touch*, cocos2d::Event*) {}

void AbstractGameboardInfoView::onTouchEnded(cocos2d::Touch*, cocos2d::Event*) {
    if (inputEnabled) OnTapToPanelClicked(this);
}
