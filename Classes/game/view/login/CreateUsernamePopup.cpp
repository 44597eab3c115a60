#include "game/view/login/CreateUsernamePopup.h"

CreateUsernamePopup* CreateUsernamePopup::create(const std::string& userName) {
    auto* popup = new CreateUsernamePopup();
    if (!popup->initWithText(userName)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}
