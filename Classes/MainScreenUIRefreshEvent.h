#pragma once

#include "EventManager.h"

// The games lists changed locally (a game erased or deleted): the main screen rebuilds its sections.
class MainScreenUIRefreshEvent : public EventBase {};
