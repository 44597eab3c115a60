#pragma once

#include "EventManager.h"

// Fired by the drawing screen's panels (and by the pen sizes when they are recomputed); read by the
// drawing area.
class ToolEraserEnabledEvent : public EventBase {
public:
    explicit ToolEraserEnabledEvent(bool value) : enabled(value) {}
    bool enabled;
};
