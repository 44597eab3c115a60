#include "Watch2EarnBubbleButton.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"

USING_NS_CC;

Watch2EarnBubbleButton* Watch2EarnBubbleButton::create() {
    auto* made = new (std::nothrow) Watch2EarnBubbleButton();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool Watch2EarnBubbleButton::init() {
    if (!ui::Widget::init()) return false;
    bubble = Sprite::createWithSpriteFrameName("w2e_ToolTip.png");
    playIcon = Sprite::createWithSpriteFrameName("w2e_Button.png");
    if (bubble == nullptr || playIcon == nullptr) return false;
    bubble->setAnchorPoint(Vec2::ZERO);
    addChild(bubble);
    setContentSize(bubble->getContentSize());
    playIcon->setAnchorPoint(Vec2::ZERO);
    playIcon->setPosition(Vec2(DisplaySettings::DefaultMarginX, 1.5f * DisplaySettings::DefaultMarginY));
    fitIcon();
    addChild(playIcon);
    const float iconWidth = playIcon->getContentSize().width * playIcon->getScaleX();
    label = Label::createWithTTF(LocalizationManager::GetInstance()->GetLanguageString(
                                     "weekly_challenge.reward_screen.watch2earn_button_text_2"),
                                 Fonts::GOTHAMNARROW_BOLD, 8);
    if (label == nullptr) return false;
    label->setTextColor(Color4B::BLACK);
    label->setMaxLineWidth(bubble->getContentSize().width - iconWidth - DisplaySettings::DefaultMarginX);
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    label->setPosition(
        Vec2(DisplaySettings::DefaultMarginX + iconWidth,
             playIcon->getPositionY() + playIcon->getContentSize().height * playIcon->getScaleY() / 2));
    addChild(label);
    setCascadeOpacityEnabled(true);
    setTouchEnabled(true);
    addClickEventListener([this](Ref* sender) { OnClicked(sender); });
    return true;
}

// The play icon stays inside the bubble, above its tail, and leaves the bubble's larger part to the
// text: drawn at its own size it was wider than the bubble, and the text had no room at all.
void Watch2EarnBubbleButton::fitIcon() {
    const Size own = playIcon->getContentSize();
    const Size room = bubble->getContentSize();
    if (own.width <= 0 || own.height <= 0) return;
    const float high = room.height - 3 * DisplaySettings::DefaultMarginY;
    const float wide = room.width / 3 - DisplaySettings::DefaultMarginX;
    const float scale = std::min({1.0f, high / own.height, wide / own.width});
    if (scale <= 0) return;
    playIcon->setScale(scale);
    // A smaller icon stands in the middle of the bubble's body, above the tail, and the text with it.
    const float bottom = 1.5f * DisplaySettings::DefaultMarginY;
    playIcon->setPositionY(bottom + (room.height - bottom - own.height * scale) / 2);
}

void Watch2EarnBubbleButton::OnClicked(Ref*) {
    // One video per bubble, whatever taps reach it before it is gone.
    if (clicked) return;
    clicked = true;
    if (AdManager::IsCoinAdAvailable()) AdManager::PlayCoinRewardAd("weekly_challenge_winlose_screen");
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
}
