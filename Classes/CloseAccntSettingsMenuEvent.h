#pragma once

#include "EventManager.h"

// The account settings screen is being left without saving: its password fields are emptied.
class CloseAccntSettingsMenuEvent : public EventBase {};
