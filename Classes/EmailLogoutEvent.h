#pragma once

#include "EventManager.h"

// The player logged out of the e-mail account.
class EmailLogoutEvent : public EventBase {};
