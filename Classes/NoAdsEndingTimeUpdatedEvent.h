#pragma once

#include "EventManager.h"

// The time at which the days without ads end changed (0: none).
class NoAdsEndingTimeUpdatedEvent : public EventBase {
public:
    explicit NoAdsEndingTimeUpdatedEvent(int end) : end(end) {}
    int end;
};
