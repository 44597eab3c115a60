#include "game/view/login/EmailCreatePopup.h"

EmailCreatePopup* EmailCreatePopup::create() {
    auto* popup = new EmailCreatePopup();
    if (!popup->initWithText(kText)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}
