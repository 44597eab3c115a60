#pragma once

#include <functional>
#include <string>

#include "game/ui/ErrorPopup.h"

// The error dialog zooming in when shown and out before it closes. It shows at once, even over another
// dialog, and always has the standard look.
class ErrorPopupAnimated : public ErrorPopup {
public:
    static void ShowErrorMessage(std::string key, std::function<void(void*)> completion);
    static ErrorPopupAnimated* create(std::string key, std::function<void(void*)> completion);

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    // Adds the dialog to the running scene and zooms its rows in.
    void startAnimationShow();

protected:
    ErrorPopupAnimated() = default;
};
