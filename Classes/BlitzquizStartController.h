#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The timed mode's start state: pushes the start screen; its play button starts a run unless every
// drawing is guessed or too many turns wait; back returns to the hub without adding history.
class BlitzquizStartController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
    void OnContinueClicked();
};
