#pragma once

#include "EventManager.h"

// The pre-login configuration has been applied.
class PreLoginJsonLoadedEvent : public EventBase {};
