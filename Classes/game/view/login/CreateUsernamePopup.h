#pragma once

#include <string>

#include "game/view/login/LoginStandIn.h"

// Stand-in of the user-name popup: shows the name it was pre-filled with.
class CreateUsernamePopup : public LoginStandIn {
public:
    static CreateUsernamePopup* create(const std::string& userName);
};
