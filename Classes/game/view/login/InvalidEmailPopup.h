#pragma once

#include <string>

#include "game/view/login/AccountPopupLayer.h"

namespace cocos2d {
class Label;
}

// A one-message dialog (title, message, one button) over everything below it: nothing under it can be
// touched until its button removes it.
class InvalidEmailPopup : public AccountPopupLayer {
public:
    static InvalidEmailPopup* create();

    bool init() override;
    void SetMessageText(const std::string& text);
    const std::string& GetMessageText() const { return _message; }
    int GetButtonTag() const { return _buttonTag; }
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

private:
    int _buttonTag = 0;
    std::string _message;
    cocos2d::Label* _label = nullptr;
};
