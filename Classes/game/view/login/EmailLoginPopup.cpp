#include "game/view/login/EmailLoginPopup.h"

#include "LoginManager.h"

EmailLoginPopup* EmailLoginPopup::create() {
    auto* popup = new EmailLoginPopup();
    if (!popup->initWithText(LoginManager::GetInstance()->GetCurrentEmailAddress())) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}
