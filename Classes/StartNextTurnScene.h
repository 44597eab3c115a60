#pragma once

#include "2d/Scene.h"
#include "math/Vec2.h"
#include "ui/Widget.h"

namespace cocos2d {
class ParticleSystemQuad;
class Touch;
class Event;
}  // namespace cocos2d
class CustomButton;

// The last screen of the result sequence: the result title, the streak counter rolling from its old
// to its new value and a pencil knocking at GO. GO (or, in one experiment variant, any touch) posts
// "GameboardNotification_DoneAnimation" and pops the scene, handing control back to the board's
// controller underneath. The hand-over happens once, whichever way it is asked for.
class StartNextTurnScene : public cocos2d::Scene {
public:
    static StartNextTurnScene* create(int resultCode);

    virtual bool init(int resultCode);
    void startGoParticleAction();

protected:
    StartNextTurnScene() = default;

private:
    using cocos2d::Scene::init;

    void onGoTouched(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    bool onAnyTouch(cocos2d::Touch* touch, cocos2d::Event* event);
    void handOver();

    bool _isSuccess = false;
    cocos2d::Vec2 _center;
    cocos2d::ParticleSystemQuad* _pencilParticle = nullptr;
    CustomButton* _goButton = nullptr;
};
