#pragma once

#include "EventManager.h"

// A rewarded video granted its reward: value 0 for coins, 1 for anything else.
class RefreshRewardAdEvent : public EventBase {
public:
    explicit RefreshRewardAdEvent(int value = 0) : value(value) {}
    int value;
};
