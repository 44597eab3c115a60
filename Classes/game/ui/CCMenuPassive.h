#pragma once

#include "2d/Layer.h"

// A layer as large as the window, centred on it, that lays out the nodes added to it; it takes no
// touches itself (its buttons handle their own).
class CCMenuPassive : public cocos2d::Layer {
public:
    static constexpr float kVerticalPadding = 5;

    static CCMenuPassive* create();
    bool init() override;
    // One column, top to bottom in the order added, kVerticalPadding apart, centred on the anchor.
    void alignItemsVertically();
};
