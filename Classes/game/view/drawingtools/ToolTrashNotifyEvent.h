#pragma once

#include "EventManager.h"

// Fired by the drawing area when the drawing is trashed, for the draw control panel.
class ToolTrashNotifyEvent : public EventBase {};
