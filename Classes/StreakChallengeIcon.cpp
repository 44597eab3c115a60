#include "StreakChallengeIcon.h"

#include <new>
#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "StreakChallengeManager.h"
#include "base/Director.h"

using namespace cocos2d;

StreakChallengeIcon* StreakChallengeIcon::create() {
    auto* made = new (std::nothrow) StreakChallengeIcon();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool StreakChallengeIcon::init() {
    if (!Node::init()) return false;
    m_sprite = Sprite::createWithSpriteFrameName("streak_challenge_icon.png");
    if (m_sprite == nullptr) m_sprite = Sprite::create();
    const Size size = m_sprite->getContentSize();
    setContentSize(size);
    m_sprite->setPosition(size.width / 2, size.height / 2);
    addChild(m_sprite);
    // As wide as the icon: a label box as wide as the list's texts ran far out of the icon's row, though
    // the amount is a few letters centred on the icon.
    m_amount = Label::createWithTTF("", Fonts::GOTHAM_BLACK, 5, Size(size.width, 0), TextHAlignment::CENTER);
    m_amount->setTextColor(DisplaySettings::ColorWhite);
    m_amount->setPosition(size.width / 2, size.height / 2 - DisplaySettings::DefaultMarginY);
    addChild(m_amount, 1);
    Refresh();
    return true;
}

void StreakChallengeIcon::Refresh() {
    StreakChallengeManager* manager = StreakChallengeManager::GetInstance(false);
    const int amount = manager != nullptr ? manager->GetCurrentMilestoneRewardAmount() : 0;
    m_amount->setString("x" + std::to_string(amount));
}
