#pragma once

#include "2d/Node.h"

// The streak reward card's row of milestone boxes, centred on the node's origin: a collected milestone
// as a blue box with a tick and its target on a flag, any other as a grey box showing its target. Built
// once from the reward states of the moment.
class StreakChallengeRewardBox : public cocos2d::Node {
public:
    // Points between two boxes.
    static constexpr float kGap = 3;

    static StreakChallengeRewardBox* create();
    bool init() override;
};
