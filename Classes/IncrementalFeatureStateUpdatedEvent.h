#pragma once

#include "EventManager.h"

// The per-user feature blob was read.
class IncrementalFeatureStateUpdatedEvent : public EventBase {};
