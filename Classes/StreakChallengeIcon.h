#pragma once

#include "2d/Node.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

// The streak challenge's badge with "x" and the running milestone's reward amount under its centre.
class StreakChallengeIcon : public cocos2d::Node {
public:
    static StreakChallengeIcon* create();
    bool init() override;
    // The amount as the manager has it now.
    void Refresh();

    cocos2d::Label* getAmountLabel() const { return m_amount; }

private:
    cocos2d::Sprite* m_sprite = nullptr;
    cocos2d::Label* m_amount = nullptr;
};
