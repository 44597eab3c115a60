#pragma once

#include <functional>
#include <string>

#include "game/ui/IMenuCallback.h"
#include "game/ui/Popup.h"

namespace cocos2d {
class Label;
}

// Tells a banned player that the account is blocked; it cannot be closed and takes every touch, and
// its customer-care line opens the help pages of the selected language.
class BannedUserPopup : public Popup, public IMenuCallback {
public:
    static constexpr int kTag = 4;
    static constexpr int kZOrder = 5;
    static constexpr const char* kName = "BANNED_USER_POPUP";

    // The help-centre address of a locale; unset, the default help centre.
    struct Links {
        std::function<std::string(const std::string& locale)> helpCentreURL;
    };
    static Links& GetLinks();

    BannedUserPopup();
    // Shows the popup with its dimming layer over the running scene, once however often it is asked.
    static void ShowOnRunningScene();

    int AddItemWithBlockedInfo();
    void CreatePopup() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    cocos2d::Label* GetCustomerCareLabel() const { return _customerCare; }

private:
    bool OnTouchDown(cocos2d::Touch* touch);

    cocos2d::Label* _customerCare = nullptr;
};
