#include "Watch2EarnBubbleButton.h"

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
    addChild(playIcon);
    const float iconWidth = playIcon->getContentSize().width;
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

void Watch2EarnBubbleButton::OnClicked(Ref*) {
    // One video per bubble, whatever taps reach it before it is gone.
    if (clicked) return;
    clicked = true;
    if (AdManager::IsCoinAdAvailable()) AdManager::PlayCoinRewardAd("weekly_challenge_winlose_screen");
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
}
