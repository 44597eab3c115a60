#pragma once

#include "EventManager.h"

// The timed-mode configuration was loaded, or a turn was counted while a challenge is available.
class BlitzquizConfigUpdateEvent : public EventBase {};
