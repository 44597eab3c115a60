#pragma once

#include "EventManager.h"

// The player wanted something the coins do not pay for: listeners open the buy-coins popup.
class BuyCoinEvent : public EventBase {};
