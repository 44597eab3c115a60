#include "game/view/login/InvalidEmailPopup.h"

InvalidEmailPopup* InvalidEmailPopup::create() {
    auto* popup = new InvalidEmailPopup();
    if (!popup->initWithText("")) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}
