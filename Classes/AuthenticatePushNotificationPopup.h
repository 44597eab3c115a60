#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "PushNotificationManager.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The in-game prompt that asks the player to turn on notifications before the system's own question:
// a modal yes/no popup over the running scene in one of three layouts. "Yes" turns notifications on;
// either answer closes it and is tracked.
class AuthenticatePushNotificationPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr int kZOrder = 5;
    static constexpr int kTag = 10;

    static void Show(PUSH_NOTIFICATION_POPUP_LAYOUT layout, std::function<void(void*)> callback);
    static AuthenticatePushNotificationPopup* create(PUSH_NOTIFICATION_POPUP_LAYOUT layout);
    static bool IsShown();

    ~AuthenticatePushNotificationPopup() override;
    using cocos2d::Layer::init;
    bool init(PUSH_NOTIFICATION_POPUP_LAYOUT layout);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    cocos2d::Node* CreateLoginScreenLayoutNode();
    cocos2d::Node* CreateTextAndIconNode(const std::string& text, const std::string& icon);
    YesNoPopup* getBuilder() const { return _builder; }

private:
    std::string Message() const;

    YesNoPopup* _builder = nullptr;
    PUSH_NOTIFICATION_POPUP_LAYOUT _layout = PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN;
    std::function<void(void*)> _callback;
};
