#pragma once

#include "EventManager.h"

// Fired when the games have been refreshed from the server; the main screen lays its lists out again
// and the pulled list springs back.
class GameRefreshEndEvent : public EventBase {};
