#pragma once

#include <string>
#include <utility>

#include "EventManager.h"

// The player chose a user name for the account just made.
class CreateUsernameEvent : public EventBase {
public:
    explicit CreateUsernameEvent(std::string userName) : userName(std::move(userName)) {}
    std::string userName;
};
