#pragma once

#include "EventManager.h"
#include "base/Types.h"

namespace cocos2d {
class Node;
}

// Fired by a tapped colour swatch right after ToolColorChangeEvent; the colour panel moves its arrow
// and the control panel tints the pencil's dot.
class PalletteColorChangeEvent : public EventBase {
public:
    PalletteColorChangeEvent(const cocos2d::Color3B& value, cocos2d::Node* node)
        : color(value), swatch(node) {}
    cocos2d::Color3B color;
    cocos2d::Node* swatch;
};
