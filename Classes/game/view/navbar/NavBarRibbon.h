#pragma once

#include <string>

#include "2d/LayerColor.h"

namespace cocos2d {
class Sprite;
}
class StyledLabelTTF;

// The ribbon badge of the gameboard navigation bar: a ribbon image chosen by the board's mode with
// the player's streak written on it, in a style by its number of digits. Every change re-lays it.
class NavBarRibbon : public cocos2d::LayerColor {
public:
    static NavBarRibbon* create();
    bool init() override;

    void layout();

    virtual int getState() const { return state; }
    virtual void setState(int value);
    virtual int getStreak() const { return streak; }
    virtual void setStreak(int value);

    uint8_t getOpacity() const override { return opacity; }
    void setOpacity(uint8_t value) override;

    cocos2d::Sprite* getRibbonSprite() const { return ribbonSprite; }
    StyledLabelTTF* getStreakLabel() const { return streakLabel; }
    const std::string& getRibbonFrameName() const { return ribbonFrameName; }

protected:
    NavBarRibbon() = default;

private:
    uint8_t opacity = 255;
    int state = 0;
    int streak = -1;
    cocos2d::Sprite* ribbonSprite = nullptr;
    StyledLabelTTF* streakLabel = nullptr;
    std::string ribbonFrameName;
};
