#pragma once

#include "EventManager.h"

// The inventory is being reloaded: title bars show a busy mark in place of the bomb count until the
// next bomb refresh.
class TitleBarIsChangingEvent : public EventBase {};
