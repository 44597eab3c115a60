#pragma once

#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The account section of the account settings screen: the user name and, for a player who can log in
// again by address, the login e-mail address. It starts with the stored values; the screen reads what
// was typed.
class ModifyAccountMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static ModifyAccountMenu* create();
    bool init() override;

    std::string getEmailEntered() const;
    std::string getUsernameEntered() const;
    void setEmail(const std::string& email);
    void setUsername(const std::string& userName);
    cocos2d::Size GetSize() const { return getContentSize(); }
    bool HasEmailRow() const { return _emailTag != 0; }

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

protected:
    ModifyAccountMenu() = default;
    ~ModifyAccountMenu() override;

private:
    MenuPopup* _popup = nullptr;
    int _headerTag = 0;
    int _userNameTag = 0;
    int _emailTag = 0;
};
