#pragma once

#include "game/view/login/AccountPopupLayer.h"

// Asks for the address of an account whose password was forgotten. After submit only the dimming
// layer stays, under the spinner, until the e-mail back-end answers.
class GetPasswordPopup : public AccountPopupLayer {
public:
    static constexpr const char* kDialogName = "ENTER_EMAIL_POPUP";

    static GetPasswordPopup* create(bool fromCreate);

    using cocos2d::Layer::init;
    bool init(bool fromCreate);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void MoveToEmailLoginPopup(void* unused);

    bool IsFromCreate() const { return _fromCreate; }
    int GetEmailFieldTag() const { return _emailTag; }
    int GetSubmitTag() const { return _submitTag; }
    int GetBackTag() const { return _backTag; }

private:
    void Submit();

    int _emailTag = 0;
    int _submitTag = 0;
    int _backTag = 0;
    bool _fromCreate = false;
};
