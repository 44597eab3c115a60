#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The timed mode's results state: pushes the results screen; back returns to the start screen.
class BlitzquizResultsController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
};
