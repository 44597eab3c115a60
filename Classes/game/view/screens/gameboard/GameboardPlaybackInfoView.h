#pragma once

#include "game/view/screens/gameboard/AbstractGameboardInfoView.h"

namespace cocos2d {
class Sprite;
}  // namespace cocos2d
class Tooltip;

// The replay board's overlay: a tap-to-watch card that starts the replay, and, on the first replay a
// player ever watches, a hint above the card's picture in place of the title. The panels stay hidden:
// the player only watches.
class GameboardPlaybackInfoView : public AbstractGameboardInfoView {
public:
    // The one-time hint's bit among the player's seen hints.
    static constexpr int kPlaybackTooltipMask = 8;
    static constexpr float kTooltipWidth = 100;

    static GameboardPlaybackInfoView* create();

    bool init() override;
    void createIcons() override {}
    void layout() override;
    void removeInfoView() override;

    cocos2d::Sprite* getTapToWatchSprite() const { return tapToWatchSprite; }
    Tooltip* getPlaybackTooltip() const { return playbackTooltip; }

private:
    void createTooltip();

    cocos2d::Sprite* tapToWatchSprite = nullptr;
    Tooltip* playbackTooltip = nullptr;
};
