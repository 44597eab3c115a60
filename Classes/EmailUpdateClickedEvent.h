#pragma once

#include <string>
#include <utility>

#include "EventManager.h"

// Save on the account settings screen passed its check; only the new password rides along (the
// screen reads the other fields itself).
class EmailUpdateClickedEvent : public EventBase {
public:
    explicit EmailUpdateClickedEvent(std::string password) : password(std::move(password)) {}
    std::string email;
    std::string password;
    std::string userName;
};
