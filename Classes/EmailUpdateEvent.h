#pragma once

#include <string>
#include <utility>

#include "EventManager.h"

// The account settings screen asks to change the account's address, password or user name.
class EmailUpdateEvent : public EventBase {
public:
    EmailUpdateEvent(std::string email, std::string password, std::string userName)
        : email(std::move(email)), password(std::move(password)), userName(std::move(userName)) {}
    std::string email;
    std::string password;
    std::string userName;
};
