#pragma once

#include "EventManager.h"

// The player logged out.
class LogoutEvent : public EventBase {};
