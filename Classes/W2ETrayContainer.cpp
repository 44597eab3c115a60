/*
 * Lays out the tray around the node's own origin, fills in its texts and filters touches while it
 * is open. One retained instance is shared through GetInstance until releaseInstance lets it go.
 * The tray does not track whether it is open: it asks the MainScene that is its direct parent,
 * both for the touch filter and for closing after a click. Under another parent it claims no
 * touches and a click only starts the video.
 */
#include "W2ETrayContainer.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "MainScene.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/CustomButton.h"

USING_NS_CC;

namespace {

// Returns a reference to the pointer, so GetInstance and releaseInstance can change it as well as
// read it.
W2ETrayContainer*& TrayInstance() {
    static W2ETrayContainer* instance = nullptr;
    return instance;
}

// A frame scaled to exactly the size.
Sprite* TrayPanel(const Size& size) {
    Sprite* panel = Sprite::createWithSpriteFrameName("MenuItem.png");
    if (panel == nullptr) return nullptr;
    const Size natural = panel->getContentSize();
    // A picture 40 by 20 fitted to 320 by 80 gets the scales 8 and 4. One without a size keeps its
    // scale, which avoids a division by zero.
    if (natural.width > 0 && natural.height > 0)
        panel->setScale(size.width / natural.width, size.height / natural.height);
    return panel;
}

std::string TrayText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

W2ETrayContainer* W2ETrayContainer::create() {
    auto* made = new (std::nothrow) W2ETrayContainer();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

W2ETrayContainer* W2ETrayContainer::GetInstance() {
    if (TrayInstance() != nullptr) return TrayInstance();
    W2ETrayContainer* tray = create();
    if (tray == nullptr) return nullptr;
    // create returns an autoreleased node; without this hold the kept pointer would dangle once
    // the pool is drained, unless a parent held the tray. releaseInstance gives the hold back.
    tray->retain();
    TrayInstance() = tray;
    return tray;
}

void W2ETrayContainer::releaseInstance() {
    W2ETrayContainer* tray = TrayInstance();
    // Cleared first, so the next GetInstance builds a new tray even if a parent still holds this
    // one.
    TrayInstance() = nullptr;
    // A parent that still holds the tray keeps it until it lets it go.
    if (tray != nullptr) tray->release();
}

bool W2ETrayContainer::init() {
    if (!Node::init()) return false;
    const Size visible = DisplaySettings::VisibleSize;
    const Size size(visible.width, visible.height / 6);
    setContentSize(size);
    const float dX = DisplaySettings::DoubleMarginX;
    const float dY = DisplaySettings::DoubleMarginY;
    // Neither panel is given a position, so both are centred on the tray's origin, and the places
    // below count from the middle.
    background = TrayPanel(size);
    innerPanel = TrayPanel(Size(size.width - 2 * dX, size.height - 2 * dY));
    if (background == nullptr || innerPanel == nullptr) return false;
    background->setColor(Color3B(DisplaySettings::ColorSkyBlue));
    addChild(background);
    addChild(innerPanel);
    textNode = Node::create();
    addChild(textNode);
    button = CustomButton::create("button_green_large.png", "", "", ui::Widget::TextureResType::PLIST);
    if (button == nullptr) return false;
    // Twice its picture's size as long as that fits the inner panel's height with a margin: on the
    // landscape windows the tray is a sixth of a low screen, and the doubled button stood out of it, below
    // the title bar even with the tray closed.
    const float ownHeight = button->getContentSize().height;
    // Two of the three margins are the inner panel's inset, the third keeps the button off its
    // edges. With room for 50, a button 40 high is scaled by 1.25 and one 20 high by 2.
    const float room = size.height - 3 * dY;
    button->setScale(ownHeight > 0 && room > 0 ? std::min(2.0f, room / ownHeight) : 2.0f);
    // The label is the button's sibling and would not grow with it on a press.
    button->setZoomScale(0);
    const float innerRight = (size.width - 2 * dX) / 2;
    const float innerLeft = -innerRight;
    // Half the scaled width and a margin in from the right edge: with the edge at 150, a width of
    // 60 scaled by 1.5 and a margin of 10, the centre is at 95.
    button->setPositionX(innerRight - button->getContentSize().width * button->getScaleX() / 2 - dX);
    button->addClickEventListener([this](Ref*) { onButtonClicked(); });
    addChild(button);
    buttonLabel = Label::createWithTTF("", Fonts::GOTHAM_BLACK, 7);
    // White alone is faint on the light green button: a dark green edge keeps the text readable.
    buttonLabel->enableOutline(Color4B(20, 80, 0, 255), 1);
    buttonLabel->setPosition(button->getPosition());
    addChild(buttonLabel);
    coinIcon = Sprite::createWithSpriteFrameName("icon_coin_medium.png");
    if (coinIcon == nullptr) return false;
    coinIcon->setPositionX(innerLeft + 2 * dX);
    addChild(coinIcon);
    titleLabel = Label::createWithTTF("", Fonts::GOTHAM_BLACK, 8);
    titleLabel->setTextColor(Color4B(51, 51, 51, 255));
    titleLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    messageLabel = Label::createWithTTF("", Fonts::GOTHAM_BLACK, 4);
    messageLabel->setTextColor(DisplaySettings::ColorLightGray);
    messageLabel->setAlignment(TextHAlignment::LEFT);
    messageLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    textNode->addChild(titleLabel);
    textNode->addChild(messageLabel);
    // Has to follow the creation of the labels and the coin, since it writes the texts and then
    // measures them.
    setContent();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return ConsumeTouchEvents(touch, event); };
    // Tied to the background, the tray's first child, so the button drawn above it gets its
    // touches before this listener swallows them.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, background);
    return true;
}

void W2ETrayContainer::setContent() {
    LocalizationManager* texts = LocalizationManager::GetInstance();
    buttonLabel->setString(TrayText("coin_shop_menu.free_cost"));
    titleLabel->setString(
        texts->FormatString(TrayText("shop_menu.free_coins"), "free_coin_count", kFreeCoins));
    messageLabel->setString(TrayText("shop_menu.free_coin_msg"));
    // New texts can change the labels' heights, on which their places depend.
    placeTexts();
}

void W2ETrayContainer::placeTexts() {
    const float x =
        coinIcon->getPositionX() + coinIcon->getContentSize().width / 2 + DisplaySettings::DoubleMarginX;
    // Lifts the title above the coin's middle by a quarter of both heights: labels 12 and 8 high
    // give 5. The coin's coordinates serve here because textNode stays at the tray's origin.
    const float titleY = coinIcon->getPositionY() +
                         (titleLabel->getContentSize().height + messageLabel->getContentSize().height) / 4;
    titleLabel->setPosition(Vec2(x, titleY));
    messageLabel->setPosition(Vec2(x, titleY - DisplaySettings::DoubleMarginY));
}

// Affects the button alone; an open tray goes on swallowing touches.
void W2ETrayContainer::setEnabled(bool enabled) {
    button->setEnabled(enabled);
}

bool W2ETrayContainer::isEnabled() const {
    return button->isEnabled();
}

void W2ETrayContainer::onButtonClicked() {
    AdManager::PlayCoinRewardAd("news_tray");
    if (auto* screen = dynamic_cast<MainScene*>(getParent())) screen->CloseW2ETray();
}

bool W2ETrayContainer::ConsumeTouchEvents(Touch* touch, Event*) {
    auto* screen = dynamic_cast<MainScene*>(getParent());
    // Returning false leaves the touch to the listeners below, so a closed tray blocks nothing.
    if (screen == nullptr || !screen->isW2ETrayOpen()) return false;
    // The background's box is in the tray's coordinates, so the touch is converted to them first.
    if (background->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return true;
    CustomButton* handle = screen->getW2EButton();
    // Without a handle there is nothing to let through, so the touch is swallowed.
    if (handle == nullptr) return true;
    // The handle still closes the tray; nothing else under it reacts.
    const Vec2 inHandle = handle->getParent()->convertToNodeSpace(touch->getLocation());
    return !handle->getBoundingBox().containsPoint(inHandle);
}
