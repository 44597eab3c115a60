#pragma once

#include "EventManager.h"

// Log in with the social network.
class FacebookLoginEvent : public EventBase {};
