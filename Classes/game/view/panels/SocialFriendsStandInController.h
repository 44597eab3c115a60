#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

namespace cocos2d {
class Scene;
}

// The social friends state. Its screen is not part of this build: the state shows a screen saying so,
// whose back button returns to the screen before.
class SocialFriendsStandInController : public AbstractGameboardController {
public:
    void start(bool animate) override;
    void end() override;
    void onBack();

    cocos2d::Scene* getScene() const { return m_scene; }

private:
    cocos2d::Scene* m_scene = nullptr;
};
