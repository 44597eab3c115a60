#pragma once

#include "game/view/login/LoginStandIn.h"

// Stand-in of the e-mail login popup: shows the address it logs in (the login sequence's current
// e-mail address at creation). The screen that opens it sets its mode.
class EmailLoginPopup : public LoginStandIn {
public:
    static EmailLoginPopup* create();

    bool GetMode() const { return _mode; }
    void SetMode(bool mode) { _mode = mode; }

private:
    bool _mode = false;
};
