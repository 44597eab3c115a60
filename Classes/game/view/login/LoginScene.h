#pragma once

#include <string>

#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class Label;
}

// Stand-in of the login screen (screen 21): shows the text "login_screen" and counts how often its
// login choices were asked for again.
class LoginScene : public AbstractScreen {
public:
    static constexpr const char* kText = "login_screen";

    static AbstractScreen* createScreen();
    bool init() override;

    void showLoginScene() { ++_choicesShown; }
    int GetChoicesShown() const { return _choicesShown; }
    // Closes the account popup over the screen: the creation popup, and a login popup opened from the
    // login choices, lead back to the choices; any other leads to the creation popup.
    void backButtonHandler(cocos2d::Ref*) override;

private:
    int _choicesShown = 0;
};
