/*
 * Turns the inherited slide vertical by replacing the start position, the movement and the paint
 * order; the easing and the finish call come from TransitionSlideInL.
 */
#include "2d/TransitionSlideInT.h"

#include <new>

#include "2d/ActionInterval.h"
#include "base/Director.h"

NS_CC_BEGIN

namespace {

constexpr float kAdjustFactor = 0.5f;

}  // namespace

TransitionSlideInT* TransitionSlideInT::create(float t, Scene* scene) {
    auto* transition = new (std::nothrow) TransitionSlideInT();
    if (transition && transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    // A failed init has not reached autorelease, so the object is deleted here.
    delete transition;
    return nullptr;
}

void TransitionSlideInT::sceneOrder() {
    _isInSceneOnTop = false;
}

void TransitionSlideInT::initScenes() {
    // At a height of 320 the scene starts at 319.5 and action moves it by -319.5 to 0.
    _inScene->setPosition(0, _director->getWinSize().height - kAdjustFactor);
}

ActionInterval* TransitionSlideInT::action() {
    const Size size = _director->getWinSize();
    return MoveBy::create(_duration, Vec2(0, -(size.height - kAdjustFactor)));
}

NS_CC_END
