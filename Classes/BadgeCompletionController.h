#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The completed-badge state: shows the badge completion scene in place of the navigation stack.
class BadgeCompletionController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
};
