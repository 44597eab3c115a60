#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

// The language state: shows the language screen.
class LanguageSelectionController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
};
