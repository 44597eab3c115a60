#pragma once

#include "game/view/login/LoginStandIn.h"

// Stand-in of the e-mail account creation popup: shows kText.
class EmailCreatePopup : public LoginStandIn {
public:
    static constexpr const char* kText = "email_create";

    static EmailCreatePopup* create();
};
