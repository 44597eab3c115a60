#pragma once

#include <cstdint>

#include "EventManager.h"

// Fired by the economy when a colour pack has been bought.
class ColorBoughtEvent : public EventBase {
public:
    explicit ColorBoughtEvent(int32_t id) : productId(id) {}
    int32_t productId;
};
