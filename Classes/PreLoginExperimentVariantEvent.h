#pragma once

#include "EventManager.h"

// The player's experiment variants have arrived before a game-server login.
class PreLoginExperimentVariantEvent : public EventBase {};
