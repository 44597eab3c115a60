#pragma once

#include <string>
#include <utility>

#include "EventManager.h"

// Log in with an e-mail address and password.
class EmailLoginEvent : public EventBase {
public:
    EmailLoginEvent(std::string email, std::string password) : email(std::move(email)), password(std::move(password)) {}
    std::string email;
    std::string password;
};
