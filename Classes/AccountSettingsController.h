#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The account settings state: pushes the account settings screen.
class AccountSettingsController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
};
