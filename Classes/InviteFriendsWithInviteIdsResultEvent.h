#pragma once

#include <string>

#include "EventManager.h"

// The social plug-in's result of a request sent to chosen friends.
class InviteFriendsWithInviteIdsResultEvent : public EventBase {
public:
    bool success = false;
    std::string message;
};
