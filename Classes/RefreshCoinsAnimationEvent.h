#pragma once

#include <string>

#include "EventManager.h"

// A reward video finished while the result scene runs: the coins are shown again with this caption.
class RefreshCoinsAnimationEvent : public EventBase {
public:
    RefreshCoinsAnimationEvent(std::string caption, int value) : text(std::move(caption)), amount(value) {}
    std::string text;
    int amount = 0;
};
