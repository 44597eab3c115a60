#pragma once

#include "game/view/login/AccountPopupLayer.h"

// The address and password of an existing account; the e-mail back-end turns a login tap into the
// server login. Whoever opens it from the login screen's side sets its return-to-login flag, which
// decides where back leads.
class EmailLoginPopup : public AccountPopupLayer {
public:
    static EmailLoginPopup* create();

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    bool GetReturnToLogin() const { return _returnToLogin; }
    void SetReturnToLogin(bool value) { _returnToLogin = value; }
    int GetEmailFieldTag() const { return _emailTag; }
    int GetPasswordFieldTag() const { return _passwordTag; }
    int GetForgotPasswordTag() const { return _forgotTag; }
    int GetLoginTag() const { return _loginTag; }
    int GetBackTag() const { return _backTag; }

private:
    void Login();
    void Back();
    void OpenForgotPassword();

    int _emailTag = 0;
    int _passwordTag = 0;
    int _forgotTag = 0;
    int _loginTag = 0;
    int _backTag = 0;
    bool _returnToLogin = false;
};
