/*
 * Builds the tap-to-watch card of the replay board and hides it on the tap. init creates the
 * picture, lays out the card and then adds the one-time hint, in that order because the hint is
 * placed from the picture's final position. Whether the hint is due is kept in the tutorial flags,
 * not in the view, so it carries over from one card to the next.
 */
#include "game/view/screens/gameboard/GameboardPlaybackInfoView.h"

#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "Tutorial.h"
#include "game/ui/Tooltip.h"
#include "ui/Widget.h"

using cocos2d::Vec2;

namespace {

std::string localized(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

// Returns an autoreleased view, or null when the allocation or init fails.
GameboardPlaybackInfoView* GameboardPlaybackInfoView::create() {
    auto* view = new (std::nothrow) GameboardPlaybackInfoView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool GameboardPlaybackInfoView::init() {
    if (!AbstractGameboardInfoView::init()) return false;
    tapToTitle->setString(localized("game_screen.tap_to_watch"));
    tapToWatchSprite = cocos2d::Sprite::createWithSpriteFrameName("tap_to_watch.png");
    // An empty sprite stands in for a missing frame, so layout and createTooltip can use the
    // member without a null check.
    if (!tapToWatchSprite) tapToWatchSprite = cocos2d::Sprite::create();
    // Anchored at the bottom centre: the y given in layout is the picture's lower edge, and
    // createTooltip adds the full height to reach its top.
    tapToWatchSprite->setAnchorPoint(Vec2(0.5f, 0));
    tapToPanel->addChild(tapToWatchSprite);
    ShowColorSelectPanel(false);
    ShowDrawControlPanel(false);
    ShowTapToPanel(true);
    enableForInput(true);
    layout();
    createTooltip();
    return true;
}

// Marked seen as soon as it is shown: the hint comes once per player, even if the card is never tapped.
void GameboardPlaybackInfoView::createTooltip() {
    playbackTooltip = nullptr;
    if (Tutorial::HasSeenTutorialPopup(kPlaybackTooltipMask)) return;
    playbackTooltip = Tooltip::create(kTooltipWidth);
    // Leaving here keeps the title visible and the hint unmarked, so a later card tries again.
    if (!playbackTooltip) return;
    playbackTooltip->setAnchorPoint(Vec2(0.5f, 0));
    playbackTooltip->SetText(localized("tooltip.guess_playback"), true);
    tapToPanel->addChild(playbackTooltip);
    // The hint lies on the card, so it must let a tap through for the card to start the replay.
    playbackTooltip->SetConsumeTouchEvents(false);
    // One margin above the picture: a lower edge at 100, a height of 80 and a margin of 10 give
    // 190.
    const float y = tapToWatchSprite->getPositionY() + tapToWatchSprite->getContentSize().height +
                    DisplaySettings::DoubleMarginY;
    playbackTooltip->SetPointerPosition(Vec2(0.5f * DisplaySettings::VisibleSize.width, y), TTPointerBottom);
    playbackTooltip->setVisible(true);
    tapToTitle->setVisible(false);
    Tutorial::SetTutorialPopupSeen(kPlaybackTooltipMask);
}

// The subtitle has a place in the stack but no text of its own on this card.
void GameboardPlaybackInfoView::layout() {
    const cocos2d::Size card = tapToPanel->getContentSize();
    const float margin = DisplaySettings::DoubleMarginY;
    const float titleHeight = tapToTitle->getContentSize().height;
    const float spriteHeight = tapToWatchSprite->getContentSize().height;
    const float stack =
        titleHeight + (margin + tapToSubtitle->getContentSize().height) + (2 * margin + spriteHeight);
    // With a card 400 high, title 20, subtitle 15, picture 100 and margin 10, the stack is 165,
    // the title goes to 262.5 and the picture to 142.5. The subtitle's share just raises both.
    const float y = (stack + card.height) * 0.5f - titleHeight;
    tapToTitle->setPosition(Vec2(0.5f * card.width, y));
    tapToWatchSprite->setPosition(Vec2(0.5f * card.width, y - 2 * margin - spriteHeight));
}

// Hides the panel and stops input but leaves the view itself in its parent.
void GameboardPlaybackInfoView::removeInfoView() {
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
    enableForInput(false);
    ShowTapToPanel(false);
}
