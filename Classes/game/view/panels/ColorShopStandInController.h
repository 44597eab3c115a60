#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

namespace cocos2d {
class Scene;
}

// The colour shop's state. The shop itself is not part of this build: its state shows a screen saying
// so, whose back button returns to the screen before, so that the palette's "+" leaves the board and
// comes back to it.
class ColorShopStandInController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBack();

    cocos2d::Scene* getScene() const { return m_scene; }

private:
    cocos2d::Scene* m_scene = nullptr;
};
