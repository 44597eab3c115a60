#pragma once

#include "EventManager.h"

// Fired by the drawing screen's panels (and by the pen sizes when they are recomputed); read by the
// drawing area.
class ToolSizeChangeEvent : public EventBase {
public:
    explicit ToolSizeChangeEvent(int value) : size(value) {}
    int size;
};
