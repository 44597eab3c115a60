#pragma once

#include "game/view/screens/AbstractScreen.h"

// The empty screen shown while a game URL is processed; the game view's background shows through.
class BlankScreen : public AbstractScreen {
public:
    static AbstractScreen* create();

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void backButtonHandler(cocos2d::Ref*) override {}
};
