#pragma once

#include <string>
#include <utility>

#include "EventManager.h"

// Send a new password to the address.
class ForgotPasswordEvent : public EventBase {
public:
    explicit ForgotPasswordEvent(std::string email) : email(std::move(email)) {}
    std::string email;
};
