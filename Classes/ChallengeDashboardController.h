#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The challenge hub's state: pushes the hub; back returns to the main screen.
class ChallengeDashboardController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
};
