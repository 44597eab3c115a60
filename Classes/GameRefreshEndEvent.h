#pragma once

#include "EventManager.h"

// A game record, the local game list or the own command queue was refreshed from the server; the
// main screen lays out its games lists again.
class GameRefreshEndEvent : public EventBase {};
