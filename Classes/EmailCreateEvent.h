#pragma once

#include <string>
#include <utility>

#include "EventManager.h"

// Make an account for an e-mail address, with the user name to give it afterwards (may be empty).
class EmailCreateEvent : public EventBase {
public:
    EmailCreateEvent(std::string email, std::string userName) : email(std::move(email)), userName(std::move(userName)) {}
    std::string email;
    std::string userName;
};
