#pragma once

#include "EventManager.h"

// Fired by the drawing screen's panels (and by the pen sizes when they are recomputed); read by the
// drawing area.
class ToolColorChangeEvent : public EventBase {
public:
    explicit ToolColorChangeEvent(unsigned value) : color(value) {}
    unsigned color;
};
