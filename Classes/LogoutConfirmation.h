#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The question before logging out. "Yes" leaves the account screen, runs every logout handler and
// shows the login screen; "no" only closes the question.
class LogoutConfirmation : public cocos2d::Layer, public IMenuCallback {
public:
    static LogoutConfirmation* create();
    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

protected:
    LogoutConfirmation() = default;
    ~LogoutConfirmation() override;

private:
    void removeSafely();

    YesNoPopup* _popup = nullptr;
    bool _answered = false;
};
