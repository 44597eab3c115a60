/*
 * Runs one equal, eased movement on both scenes and ends the transition when the outgoing one has
 * moved. Subclasses change the direction by overriding initScenes and action, while onEnter stays
 * the same.
 */
#include "2d/TransitionSlideInL.h"

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"

NS_CC_BEGIN

namespace {

// Slides stop half a point short of the window edge, so the two scenes meet without a visible seam.
constexpr float kAdjustFactor = 0.5f;

}  // namespace

void TransitionSlideInL::onEnter() {
    TransitionScene::onEnter();
    initScenes();

    ActionInterval* in = action();
    // A second object is needed because a running action drives a single target.
    ActionInterval* out = action();
    ActionInterval* inAction = easeActionWithAction(in);
    // Only this sequence calls finish, so the transition ends once.
    Action* outAction =
        Sequence::create(easeActionWithAction(out), CallFunc::create([this] { finish(); }), nullptr);
    inAction->setTag(kMovementTag);
    outAction->setTag(kMovementTag);
    _inScene->runAction(inAction);
    _outScene->runAction(outAction);
}

void TransitionSlideInL::initScenes() {
    const Size size = _director->getWinSize();
    // At a width of 480 the scene starts at -479.5, and the move of 479.5 brings it to 0.
    _inScene->setPosition(-(size.width - kAdjustFactor), 0);
}

ActionInterval* TransitionSlideInL::action() {
    const Size size = _director->getWinSize();
    return MoveBy::create(_duration, Vec2(size.width - kAdjustFactor, 0));
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

NS_CC_END
