#pragma once

#include "EventManager.h"

// The app requests addressed to the player have been read, and deleted on the network.
class FacebookAppRequestsAvailableEvent : public EventBase {};
