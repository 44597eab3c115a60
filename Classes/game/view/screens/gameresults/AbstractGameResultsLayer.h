#pragma once

#include "2d/Layer.h"

namespace cocos2d {
class Event;
class Touch;
}  // namespace cocos2d

// Base of the result layers that the replay board lays over itself when the replay ends. A layer
// plays its own short show and hands control back once, by posting
// "GameboardNotification_TurnTransitionComplete".
class AbstractGameResultsLayer : public cocos2d::Layer {
public:
    bool init() override;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    virtual void startShow();
    // Posts the hand-over the first time only.
    virtual void onDoneShow(cocos2d::Node* sender);

    int getStreakFontSize(int streak);
    bool isDoneShown() const { return _doneShown; }

protected:
    bool _doneShown = false;
};
