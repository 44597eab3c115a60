#pragma once

#include "EventManager.h"

// The social network's friend list has been fetched.
class FacebookFriendListAvailableEvent : public EventBase {};
