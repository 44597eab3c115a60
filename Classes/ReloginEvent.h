#pragma once

#include "EventManager.h"

// The session ended and the player is logged in again from the start.
class ReloginEvent : public EventBase {};
