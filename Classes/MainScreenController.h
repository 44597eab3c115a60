#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The controller of the main-screen state: it shows the main screen in place of the whole stack.
class MainScreenController : public AbstractGameboardController {
public:
    // The caller holds the creation reference (GameboardModel::setController takes it over).
    static MainScreenController* create() { return new MainScreenController(); }

    void start(bool animate) override;
    void end() override {}
};
