#pragma once

#include "2d/Layer.h"

// Base of every full screen. The navigation stack calls the four hooks around each switch: the
// outgoing screen's screenWillDisappear, the incoming screen's screenWillAppear, then (after the
// slide) the outgoing screen's screenDidDisappear and the new top screen's screenDidAppear.
class AbstractScreen : public cocos2d::Layer {
public:
    bool init() override { return cocos2d::Layer::init(); }

    virtual void screenWillAppear() {}
    virtual void screenDidAppear() {}
    virtual void screenWillDisappear() {}
    virtual void screenDidDisappear() {}
    virtual void backButtonHandler(cocos2d::Ref* sender) = 0;
};
