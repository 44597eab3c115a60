#pragma once

#include "EventManager.h"

// The hub's timed-mode menu was rebuilt or removed: its height may have changed.
class BlitzquizMenuUpdateEvent : public EventBase {};
