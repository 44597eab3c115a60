#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The coin shop's state: pushes the coin shop over the screen it was opened from; back closes an
// out-of-coins popup still open and returns to the state before in one step.
class CoinScreenController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
};
