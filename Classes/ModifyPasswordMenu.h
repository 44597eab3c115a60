#pragma once

#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The password section of the account settings screen: a new password and its confirmation, both
// drawn as bullets. Only an empty field counts as empty.
class ModifyPasswordMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static ModifyPasswordMenu* create();
    bool init() override;

    std::string GetPassword() const;
    std::string GetConfirmPassword() const;
    void SetDefaultPasswordText();
    cocos2d::Size GetSize() const { return getContentSize(); }

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

protected:
    ModifyPasswordMenu() = default;
    ~ModifyPasswordMenu() override;

private:
    MenuPopup* _popup = nullptr;
    int _passwordTag = 0;
    int _confirmTag = 0;
};
