#pragma once

#include "ui/Widget.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

// The speech bubble the guess result offers after a timed-mode guess: a tap plays the coin video,
// when it is still ready, and removes the bubble.
class Watch2EarnBubbleButton : public cocos2d::ui::Widget {
public:
    static Watch2EarnBubbleButton* create();
    bool init() override;
    void OnClicked(cocos2d::Ref* sender);

    cocos2d::Label* getLabel() const { return label; }

private:
    void fitIcon();

    cocos2d::Sprite* bubble = nullptr;
    cocos2d::Sprite* playIcon = nullptr;
    cocos2d::Label* label = nullptr;
    bool clicked = false;
};
