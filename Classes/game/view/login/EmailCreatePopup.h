#pragma once

#include "game/view/login/AccountPopupLayer.h"

// The dialog in which a new player enters an e-mail address and, if wanted, a user name. It checks
// only that the address is there and roughly shaped like one; the e-mail back-end does the rest.
// From here the player can also turn to the social login or to the forgotten-password dialog.
class EmailCreatePopup : public AccountPopupLayer {
public:
    static EmailCreatePopup* create();

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int GetHeaderTag() const { return _headerTag; }
    int GetEmailFieldTag() const { return _emailTag; }
    int GetUserNameFieldTag() const { return _userNameTag; }
    int GetPlayTag() const { return _playTag; }
    int GetForgotPasswordTag() const { return _forgotTag; }
    int GetSocialTag() const { return _socialTag; }

private:
    void Play();
    void OpenForgotPassword();

    int _headerTag = 0;
    int _emailTag = 0;
    int _userNameTag = 0;
    int _playTag = 0;
    int _forgotTag = 0;
    int _socialTag = 0;
    bool _ready = false;
};
