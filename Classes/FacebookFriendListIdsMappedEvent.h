#pragma once

#include "EventManager.h"

// The friends who play are known by user id.
class FacebookFriendListIdsMappedEvent : public EventBase {};
