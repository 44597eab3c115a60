#pragma once

#include "game/view/screens/AbstractScreen.h"

// Base of the board screens: the drawing, replay, guessing and timed guessing boards.
class AbstractGameboardScreen : public AbstractScreen {
public:
    virtual void showGameInfo() {}
    virtual void showSuccess() {}
    virtual void showFail() {}
};
