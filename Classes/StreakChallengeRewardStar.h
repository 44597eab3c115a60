#pragma once

#include "2d/Node.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

// The large star of the streak reward card: a burst picture with the milestone's title, the coins it
// paid beside a coin and the turns it took.
class StreakChallengeRewardStar : public cocos2d::Node {
public:
    static StreakChallengeRewardStar* create();
    bool init() override;
    // The texts of the milestone (0-based).
    void UpdateTxt(int milestoneIndex);

    cocos2d::Label* getTitleLabel() const { return title; }
    cocos2d::Label* getAmountLabel() const { return amount; }
    cocos2d::Label* getSubtitleLabel() const { return subtitle; }

private:
    // Label and coin form one line centred on the star's middle.
    void placeAmountLine();

    cocos2d::Sprite* background = nullptr;
    cocos2d::Sprite* coin = nullptr;
    cocos2d::Label* title = nullptr;
    cocos2d::Label* amount = nullptr;
    cocos2d::Label* subtitle = nullptr;
    float scaledHeight = 0;
};
