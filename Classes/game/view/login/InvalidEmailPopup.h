#pragma once

#include <string>

#include "game/view/login/LoginStandIn.h"

// Stand-in of the one-message popup.
class InvalidEmailPopup : public LoginStandIn {
public:
    static InvalidEmailPopup* create();
    void SetMessageText(const std::string& text) { SetText(text); }
};
