/*
 * Draws a trophy cup with a rank written on it and a small badge for a lock or a timer. UpdateHud
 * picks the pictures from the state of BlitzquizManager and SetRank sets the text; both end in
 * UpdateVisuals, which places the rank and the badge again. The three child nodes are made once in
 * init and afterwards only changed, hidden or shown.
 */
#include "TrophyIcon.h"

#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "BlitzquizManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "game/ui/PopupRowPieces.h"

using namespace cocos2d;

namespace {
const char* const kTrophyFrame = "trophy_button_icon.png";
const char* const kTrophyGreyFrame = "trophy_button_icon_BW.png";
const char* const kTimerBadgeFrame = "trophy_button_timer_icon.png";
const char* const kLockBadgeFrame = "trophy_button_lock_icon.png";
}  // namespace

// The icon comes back autoreleased, so the caller has to add it to a parent or retain it to keep
// it.
TrophyIcon* TrophyIcon::create() {
    auto* made = new (std::nothrow) TrophyIcon();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool TrophyIcon::init() {
    if (!Node::init()) return false;
    m_trophy = PopupRowPieces::LoadImage(kTrophyFrame);
    m_badge = PopupRowPieces::LoadImage(kTimerBadgeFrame);
    m_rank = Label::createWithTTF("1", Fonts::GOTHAM_BLACK, 8);
    if (m_trophy == nullptr || m_badge == nullptr || m_rank == nullptr) return false;
    const Size size = m_trophy->getContentSize();
    m_trophy->setPosition(size.width / 2, size.height / 2);
    m_badge->setVisible(false);
    m_rank->setTextColor(DisplaySettings::ColorDefaultGray);
    addChild(m_trophy);
    addChild(m_badge);
    addChild(m_rank);
    setContentSize(size);
    UpdateVisuals();
    return true;
}

void TrophyIcon::UpdateHud() {
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    // The order of the tests sets the priority: a completed challenge hides the badge and leaves
    // the cup's picture as it was, and a nonzero HomeTileEnabled shows the lock even while a timer
    // is enabled.
    if (manager->IsCurrentChallengeCompleted()) {
        m_badge->setVisible(false);
    } else if (manager->HomeTileEnabled() != 0) {
        showFrames(kTrophyGreyFrame, kLockBadgeFrame);
    } else if (manager->IsTimerEnabled()) {
        showFrames(kTrophyFrame, kTimerBadgeFrame);
    } else {
        showFrames(kTrophyFrame, nullptr);
    }
    UpdateVisuals();
}

void TrophyIcon::showFrames(const char* trophy, const char* badge) {
    m_trophy->setSpriteFrame(trophy);
    m_badge->setVisible(badge != nullptr);
    if (badge == nullptr) return;
    m_badge->setSpriteFrame(badge);
    // This compares addresses, not text, so callers must pass the kLockBadgeFrame constant itself.
    // Without a badge the flag keeps its old value, which UpdateVisuals does not read while the
    // badge is hidden.
    m_lockFrame = badge == kLockBadgeFrame;
}

void TrophyIcon::SetRank(const std::string& text) {
    m_rank->setString(text);
    UpdateVisuals();
}

// The lock sits lower left of the cup's centre line, the timer upper right.
void TrophyIcon::UpdateVisuals() {
    const float h = m_trophy->getContentSize().height;
    const Vec2 cup = m_trophy->getPosition();
    // The rank sits two thirds of the way up the cup: at 40 for a height of 60.
    m_rank->setPosition(cup.x, h / 2 + h / 6);
    // No rank yet: nothing is written on the cup, rather than a text with nothing in it.
    m_rank->setVisible(!m_rank->getString().empty());
    if (!m_badge->isVisible()) return;
    const Size badge = m_badge->getContentSize();
    const float mx = DisplaySettings::DefaultMarginX;
    const float my = DisplaySettings::DefaultMarginY;
    // With a badge 20 by 20 and both margins 6, the lock is placed 8 to the right of and above the
    // cup's position, and the timer 12.
    if (m_lockFrame)
        m_badge->setPosition(cup.x + badge.width / 2 - mx / 3, cup.y + badge.height / 2 - mx / 3);
    else
        m_badge->setPosition(cup.x + badge.width / 2 + mx / 3, cup.y + badge.height / 2 + my / 3);
}
