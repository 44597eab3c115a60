#pragma once

#include <string>
#include <vector>

#include "LoginScreensFixture.h"

class AccountSettingsScene;
class GameSettingsMenu;
class LanguageSelectionScene;
class TitleBar;

namespace gametest {

// A window of the tests run at several sizes; a tablet one is a device that says it is a tablet.
struct WindowCase {
    const char* name;
    int width;
    int height;
    bool tablet = false;
};

inline const WindowCase kWindows[] = {{"Phone480x320", 480, 320},
                                      {"Phone960x640", 960, 640},
                                      {"Wide1136x640", 1136, 640},
                                      {"Tablet2048x1536", 2048, 1536},
                                      {"Tablet1024x768", 1024, 768, true}};

// A logged-in player on the main screen of the running scene, over the loopback server, with the
// title bar's settings and about buttons and the settings, account and language screens of the game.
// Taps and text reach the screens as a player's would.
class SettingsFixture : public LoginScreensFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An account made on the server, stored, and logged in up to the main screen.
    Account LogIn(const std::string& email);
    // The title bar on the main screen; its settings button opens the popup.
    void OpenSettings();
    GameSettingsMenu* SettingsPopup() const;
    cocos2d::Node* MenuLayer() const;
    AccountSettingsScene* AccountScreen() const;
    LanguageSelectionScene* LanguageScreen() const;
    cocos2d::Node* TopScreen() const;
    // The close option of the first header with one under the root.
    cocos2d::Node* CloseOption(cocos2d::Node* root) const;
    // What the platform was asked to open, in order.
    const std::vector<std::string>& OpenedPages() const;
    // The back key, as the game view hands it to the top screen.
    void PressBack();
    // Empties the field under the hint by the keyboard, then types the text.
    void Retype(cocos2d::Node* root, const std::string& hintKey, const std::string& text);
    // Frames until the slides have ended.
    void Settle();
    // The window as the program's start-up fits it: the 480 x 320 design without borders.
    void UseWindow(const WindowCase& window);
    // Whether the node and all its parents are shown and it lies within the window.
    bool ShownInWindow(cocos2d::Node* node) const;

    RecordingApplication application;
    TitleBar* titleBar = nullptr;
};

}  // namespace gametest
