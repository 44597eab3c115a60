#pragma once

#include "EventManager.h"

// The player confirmed logging out.
class LogoutClickedEvent : public EventBase {};
