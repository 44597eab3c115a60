#pragma once

#include "EventManager.h"

class UserData;

// A player's record was read anew.
class UserDataUpdatedEvent : public EventBase {
public:
    explicit UserDataUpdatedEvent(UserData* user) : user(user) {}
    UserData* user;
};
