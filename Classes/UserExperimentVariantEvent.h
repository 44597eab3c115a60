#pragma once

#include "EventManager.h"

// The logged-in player's experiment variants have arrived.
class UserExperimentVariantEvent : public EventBase {};
