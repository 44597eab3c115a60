#pragma once

#include "EventManager.h"

// The player logged out of the social network.
class FBLogoutEvent : public EventBase {};
