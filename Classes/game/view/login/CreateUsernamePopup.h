#pragma once

#include <string>

#include "game/view/login/AccountPopupLayer.h"

// Offers a player whose new account's user name the server refused another name, or to go on
// without one. The refused name is filled in.
class CreateUsernamePopup : public AccountPopupLayer {
public:
    static CreateUsernamePopup* create(const std::string& userName);

    using cocos2d::Layer::init;
    bool init(const std::string& userName);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int GetUserNameFieldTag() const { return _userNameTag; }
    int GetCreateTag() const { return _createTag; }
    int GetSkipTag() const { return _skipTag; }

private:
    int _userNameTag = 0;
    int _createTag = 0;
    int _skipTag = 0;
    bool _skipped = false;
};
