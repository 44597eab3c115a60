#pragma once

#include "EventManager.h"

// A game with a chosen opponent was created and made the active game.
class GameCreateEvent : public EventBase {};
