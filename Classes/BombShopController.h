#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The bomb shop's state: pushes the bomb shop over the screen it was opened from. Back first closes an
// out-of-coins popup that is up and stays; with none up it returns to the state before.
class BombShopController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
};
