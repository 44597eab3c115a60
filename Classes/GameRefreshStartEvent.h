#pragma once

#include "EventManager.h"

// Fired when the player lets go of a games list pulled past its refresh threshold; the main screen
// answers by refreshing the games.
class GameRefreshStartEvent : public EventBase {};
