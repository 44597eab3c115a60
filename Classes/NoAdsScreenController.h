#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The turn-off-ads state: shows the turn-off-ads screen; back always leads to the main screen.
class NoAdsScreenController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
};
