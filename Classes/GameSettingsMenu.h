#pragma once

#include <functional>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The settings popup of the title bar's settings button: the sound and alert switches, stored at
// once, and the way to the account screen, the language screen, the about layer and the FAQ page.
// It answers one tap that leaves it (close, account, language, about) and nothing after that.
class GameSettingsMenu : public cocos2d::Layer, public IMenuCallback {
public:
    // A seam for tests, which count the openings instead. Start-up (AppDelegate::PlugServices) plugs
    // DeviceUtils::GoToSettings; empty, the row does nothing.
    struct Links {
        // Opens the application's page in the system settings, where alerts can be allowed.
        std::function<void()> goToSettings;
    };
    static Links& GetLinks();

    static GameSettingsMenu* create();
    // The coin shop reached from the drawing board through the bomb shop: a drawing lies under it, so
    // the account and language screens (which would end it) are not offered.
    static bool isSettingsMenuOpenedOnDraw();

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

protected:
    GameSettingsMenu() = default;
    ~GameSettingsMenu() override;
    bool init() override;

private:
    void addRows();
    void toggleSound();
    void toggleAlerts();
    void openAccount();
    void openLanguage();
    void openAbout();
    void openFaq();
    void close();
    // Leaves at once: the popup is gone before the next frame.
    void leave();

    Popup* _popup = nullptr;
    int _headerTag = 0;
    int _soundTag = 0;
    int _alertsTag = 0;
    int _accountTag = 0;
    int _languageTag = 0;
    int _aboutTag = 0;
    int _faqTag = 0;
    bool _sound = false;
    bool _alerts = false;
    bool _left = false;
};
