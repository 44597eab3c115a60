#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The badge collection state: shows the badge screen; back leads to the main screen without adding
// this state to the history.
class BadgeScreenController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
};
