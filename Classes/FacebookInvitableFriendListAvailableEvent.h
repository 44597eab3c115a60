#pragma once

#include "EventManager.h"

// A page of the social network's invitable friends has been read.
class FacebookInvitableFriendListAvailableEvent : public EventBase {};
