#pragma once

#include "EventManager.h"

// Fired by the drawing screen's panels; read by the drawing area.
class ToolUndoEvent : public EventBase {};
