/*
 * Turns frame time into a progress value from 0 to 1 and lets actions set node properties from it.
 * ActionInterval::step adds up the seconds, divides by the duration and calls the virtual update.
 * Containers hand a rescaled progress to the update of their retained children; RepeatForever
 * instead steps its child and lets it keep the time. Property actions read the node's state in
 * startWithTarget and compute from it in update, so the start has to come first. The factories
 * return autoreleased actions, or null when initialisation fails.
 */
#include "2d/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/Node.h"
#include "base/Log.h"

NS_CC_BEGIN

namespace {

// Autoreleases a freshly initialised action, or deletes it when initialisation failed.
template <class T>
T* finish(T* action, bool ok) {
    // Callers compute ok behind a null check of the same pointer, so a failed allocation arrives
    // here as null and false, and deleting null does nothing.
    if (action && ok) {
        action->autorelease();
        return action;
    }
    delete static_cast<Ref*>(action);
    return nullptr;
}

}  // namespace

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float d) {
    // A duration of 0 becomes FLT_EPSILON, about 1.2e-7, so that step can divide by it. The first
    // tick then still reports 0, and the next ordinary frame reports 1.
    _duration = std::max(d, FLT_EPSILON);
    _elapsed = 0;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const {
    return _elapsed >= _duration;
}

void ActionInterval::step(float dt) {
    // The first step ignores its frame time, so the action begins exactly at 0 even after a long
    // frame. With a duration of 2 and frames of 0.5, update gets 0, 0.25, 0.5 and so on.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    float t = _elapsed / _duration;
    // Clamping makes the last update land exactly on 1: 2.1 seconds of 2 would give 1.05. _elapsed
    // itself keeps the excess, which RepeatForever reads. NaN is caught first because clamp would
    // let it through.
    t = std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f);
    update(t);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Resetting the clock here lets one action object run again, as the repeats need.
    _elapsed = 0.0f;
    _firstTick = true;
}

// Sequence and Spawn hold two actions each; a longer list nests pairs from the left, and a lone
// action is paired with one that does nothing.
namespace {

template <typename Pair>
Pair* pairVariableList(FiniteTimeAction* action1, va_list args) {
    // The list must end with a null pointer. An earlier null ends it too, and the actions after it
    // are not read.
    if (!action1) return nullptr;
    FiniteTimeAction* prev = action1;
    bool oneAction = true;
    for (;;) {
        auto* now = va_arg(args, FiniteTimeAction*);
        if (!now) break;
        // For A, B, C this gives (A, B) and then ((A, B), C). The intermediate pairs are
        // autoreleased and kept alive by the pair that retains them.
        prev = Pair::createWithTwoActions(prev, now);
        oneAction = false;
    }
    if (oneAction) prev = Pair::createWithTwoActions(prev, ExtraAction::create());
    // The cast holds because prev is a Pair by now: either the loop paired something or the line
    // above did.
    return static_cast<Pair*>(prev);
}

template <typename Pair>
bool initPairFromList(Pair* pair, const Vector<FiniteTimeAction*>& arrayOfActions) {
    ssize_t count = arrayOfActions.size();
    // An empty list fails the initialisation, so create returns null.
    if (count == 0) return false;
    if (count == 1) return pair->initWithTwoActions(arrayOfActions.at(0), ExtraAction::create());
    FiniteTimeAction* prev = arrayOfActions.at(0);
    // Stops before the last action, which goes into the given object itself. With A, B, C, D the
    // loop builds ((A, B), C) and the return line joins that with D; with two actions it does not
    // run.
    for (ssize_t i = 1; i < count - 1; ++i) prev = Pair::createWithTwoActions(prev, arrayOfActions.at(i));
    return pair->initWithTwoActions(prev, arrayOfActions.at(count - 1));
}

}  // namespace

// --- Sequence ---

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    auto* sequence = new (std::nothrow) Sequence();
    return finish(sequence, sequence && sequence->initWithTwoActions(actionOne, actionTwo));
}

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
    va_list params;
    va_start(params, action1);
    Sequence* sequence = createWithVariableList(action1, params);
    va_end(params);
    return sequence;
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return pairVariableList<Sequence>(action1, args);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
    auto* sequence = new (std::nothrow) Sequence();
    return finish(sequence, sequence && sequence->init(arrayOfActions));
}

bool Sequence::init(const Vector<FiniteTimeAction*>& arrayOfActions) {
    return initPairFromList(this, arrayOfActions);
}

// Takes a reference on both children only after both were found non-null, so a refusal leaves
// nothing to release.
bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    if (!actionOne || !actionTwo) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    _actions[0] = actionOne;
    actionOne->retain();
    _actions[1] = actionTwo;
    actionTwo->retain();
    return true;
}

Sequence::~Sequence() {
    CC_SAFE_RELEASE(_actions[0]);
    CC_SAFE_RELEASE(_actions[1]);
}

Sequence* Sequence::clone() const {
    if (!_actions[0] || !_actions[1]) return nullptr;
    // Copies the whole tree below. If either child cannot be copied, the null is refused by
    // initWithTwoActions and the result is null.
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const {
    if (!_actions[0] || !_actions[1]) return nullptr;
    // The order is swapped as well as each child reversed: A then B becomes B reversed, then A
    // reversed. A child without a reverse makes the result null.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target) {
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // The share of the total that belongs to the first action: 1 second followed by 3 seconds
    // gives 0.25.
    if (_duration > FLT_EPSILON) _split = _actions[0]->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    // Marks that neither child has started. They are started by update when their turn comes, so
    // the second one reads the node's state as the first has left it.
    _last = -1;
}

void Sequence::stop() {
    // Only the child that update last ran is stopped; the other was either stopped at the switch
    // or never started.
    if (_last != -1 && _actions[_last]) _actions[_last]->stop();
    ActionInterval::stop();
}

// Picks the child that owns t and stretches its part to 0 to 1. With _split at 0.25, t = 0.1 gives
// the first child 0.4, and t = 0.5 gives the second (0.5 - 0.25) / 0.75, about 0.33.
void Sequence::update(float t) {
    int found = 0;
    float newT = 0.0f;
    if (t < _split) {
        found = 0;
        // With a _split of 0 this branch is reached only by a negative t, which an easing can
        // produce; the test avoids dividing by zero.
        newT = _split != 0 ? t / _split : 1.0f;
        if (_last == 1) {
            // Time ran backwards: undo the second action before the first resumes.
            _actions[1]->update(0);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // A _split of 1 means the second child takes no time, so it gets its end value at once
        // instead of a division by zero.
        newT = _split == 1 ? 1.0f : (t - _split) / (1 - _split);
        if (_last == -1) {
            // The first action was skipped within one frame: it still runs, start to end.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The last frame may have left the first action short of its end, say at 0.9, so it is
            // completed before the second starts from the resulting state.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    }
    // Keeps an instant action from firing again on later frames, as it always reports done. An
    // ordinary interval child gets past this test: it is never stepped here, so its _elapsed stays
    // 0.
    if (found == _last && _actions[found]->isDone()) return;
    if (found != _last) _actions[found]->startWithTarget(_target);
    _actions[found]->update(newT);
    _last = found;
}

// --- Spawn ---

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    auto* spawn = new (std::nothrow) Spawn();
    return finish(spawn, spawn && spawn->initWithTwoActions(action1, action2));
}

Spawn* Spawn::create(FiniteTimeAction* action1, ...) {
    va_list params;
    va_start(params, action1);
    Spawn* spawn = createWithVariableList(action1, params);
    va_end(params);
    return spawn;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return pairVariableList<Spawn>(action1, args);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
    auto* spawn = new (std::nothrow) Spawn();
    return finish(spawn, spawn && spawn->init(arrayOfActions));
}

bool Spawn::init(const Vector<FiniteTimeAction*>& arrayOfActions) {
    return initPairFromList(this, arrayOfActions);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    if (!action1 || !action2) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    float d1 = action1->getDuration();
    float d2 = action2->getDuration();
    // Both children run side by side, so the longer one sets the length.
    initWithDuration(std::max(d1, d2));
    _one = action1;
    _two = action2;
    // The shorter child is followed by a delay, so that both can be given the same t. With 3 and 1
    // seconds, the second becomes 1 second plus a wait of 2 and has finished its own part at t =
    // 1/3. Equal durations need no padding.
    if (d1 > d2) {
        _two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        _one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    }
    // Retains what is stored, which may be the autoreleased padding sequence; that sequence in
    // turn holds the original action.
    _one->retain();
    _two->retain();
    return true;
}

Spawn::~Spawn() {
    CC_SAFE_RELEASE(_one);
    CC_SAFE_RELEASE(_two);
}

Spawn* Spawn::clone() const {
    if (!_one || !_two) return nullptr;
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const {
    if (!_one || !_two) return nullptr;
    // Reversing a padded child puts its delay in front, so the shorter action runs at the end,
    // mirroring the original timing.
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target) {
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    // Unlike in a Sequence, both children start now and read the same initial state of the node.
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    if (_one) _one->stop();
    if (_two) _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (_one) _one->update(t);
    if (_two) _two->update(t);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* repeat = new (std::nothrow) Repeat();
    return finish(repeat, repeat && repeat->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    // An instant action gives 0 here, which initWithDuration raises to FLT_EPSILON.
    initWithDuration(action->getDuration() * times);
    _times = times;
    _innerAction = action;
    action->retain();
    // Remembered because update must not divide by the duration of an action that has none.
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

Repeat::~Repeat() {
    CC_SAFE_RELEASE(_innerAction);
}

Repeat* Repeat::clone() const {
    return create(_innerAction->clone(), _times);
}

Repeat* Repeat::reverse() const {
    return create(_innerAction->reverse(), _times);
}

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    // The progress at which the current repetition ends: 1 second repeated 4 times gives 0.25. For
    // an instant action it is 0, so its repetitions are run in the first update that reaches 0.
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    float share = _innerAction->getDuration() / _duration;
    if (t < _nextDt) {
        // Still within the current repetition: with 4 repetitions, t = 0.1 gives the inner action
        // 0.4, and t = 0.45 gives 1.8, reduced to 0.8.
        _innerAction->update(std::fmod(t * _times, 1.0f));
        return;
    }
    // A long frame can cross several ends, and each repetition crossed is brought to its end so
    // that its effect is not lost.
    while (t >= _nextDt && _total < _times) {
        _innerAction->update(1.0f);
        _total++;
        _innerAction->stop();
        // Restarting makes the action read the node again, so a repeated MoveBy goes on from where
        // the last round ended.
        _innerAction->startWithTarget(_target);
        // Computed from the count rather than added up, so rounding errors do not pile up over
        // many repetitions.
        _nextDt = share * (_total + 1);
    }
    // The last repetition ends exactly at t = 1 even when rounding put _nextDt a hair above it.
    if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
        _innerAction->update(1.0f);
        _total++;
    }
    // An instant action has no duration to resume within.
    if (_actionInstant) return;
    // The loop restarts the inner action even after the final repetition, so it is stopped here.
    if (_total == _times) {
        _innerAction->stop();
        return;
    }
    float repetitionStart = _nextDt - share;
    // Places the rest of the frame inside the new repetition. For 1 second repeated 4 times, t =
    // 0.3 ends the first round, _nextDt becomes 0.5, and (0.3 - 0.25) * 4 / 1 gives 0.2.
    _innerAction->update((t - repetitionStart) * _duration / _innerAction->getDuration());
}

bool Repeat::isDone() const {
    // Counts finished repetitions instead of comparing elapsed time, so rounding cannot end the
    // action one short. With 0 times it is done at once.
    return _total == _times;
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new (std::nothrow) RepeatForever();
    return finish(repeat, repeat && repeat->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    // No duration is set here: the inner action keeps its own clock, and step drives that.
    action->retain();
    _innerAction = action;
    return true;
}

RepeatForever::~RepeatForever() {
    CC_SAFE_RELEASE(_innerAction);
}

RepeatForever* RepeatForever::clone() const {
    return create(_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const {
    return create(_innerAction->reverse());
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    // The inner action is stepped rather than updated, since its _elapsed is what tells when a
    // cycle ends and by how much it overran.
    _innerAction->step(dt);
    if (!_innerAction->isDone()) return;
    float duration = _innerAction->getDuration();
    float diff = _innerAction->getElapsed() - duration;
    // After a stall of several cycles only the remainder counts: an overrun of 2.5 with a duration
    // of 1 becomes 0.5, and the whole cycles in between are skipped.
    if (diff > duration) diff = std::fmod(diff, duration);
    _innerAction->startWithTarget(_target);
    // The overshoot carries into the next cycle, so the motion does not jerk.
    _innerAction->step(0.0f);
    // The zero step above used up the first tick, which ignores its time; without it this
    // overshoot would be thrown away.
    _innerAction->step(diff);
}

// --- DelayTime ---

DelayTime* DelayTime::create(float d) {
    auto* action = new (std::nothrow) DelayTime();
    return finish(action, action && action->initWithDuration(d));
}

DelayTime* DelayTime::reverse() const {
    // Waiting is the same in both directions, so the reverse is a copy.
    return create(_duration);
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}

// --- RotateTo ---

RotateTo* RotateTo::create(float duration, float dstAngle) {
    auto* action = new (std::nothrow) RotateTo();
    // One angle for both axes, which lets applyRotation turn the node without skewing it.
    return finish(action, action && action->initWithDuration(duration, dstAngle, dstAngle));
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
    ActionInterval::initWithDuration(duration);
    _dstAngle.x = dstAngleX;
    _dstAngle.y = dstAngleY;
    return true;
}

RotateTo* RotateTo::clone() const {
    auto* action = new (std::nothrow) RotateTo();
    return finish(action, action && action->initWithDuration(_duration, _dstAngle.x, _dstAngle.y));
}

namespace {

// The shorter way from start to destination; start is first reduced below one turn, keeping its sign.
void calculateAngles(float& startAngle, float& diffAngle, float dstAngle) {
    // 730 becomes 10 and -370 becomes -10.
    startAngle = std::fmod(startAngle, 360.0f);
    diffAngle = dstAngle - startAngle;
    // From 350 to 10 the raw difference is -340, which becomes 20: forwards through 0 instead of
    // almost a full turn back. One correction reaches the shorter way while the difference is
    // under 540 either way; exactly 180 is left as it is.
    if (diffAngle > 180) diffAngle -= 360;
    if (diffAngle < -180) diffAngle += 360;
}

// One angle for both axes turns the node; two different ones skew it.
void applyRotation(Node* target, const Vec3& start, const Vec3& delta, float t) {
    if (start.x == start.y && delta.x == delta.y) {
        target->setRotation(start.x + delta.x * t);
        return;
    }
    target->setRotationSkewX(start.x + delta.x * t);
    target->setRotationSkewY(start.y + delta.y * t);
}

}  // namespace

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The axes are read separately, so a node that is already skewed is brought from its two
    // angles to the destination.
    _startAngle.x = target->getRotationSkewX();
    _startAngle.y = target->getRotationSkewY();
    calculateAngles(_startAngle.x, _diffAngle.x, _dstAngle.x);
    calculateAngles(_startAngle.y, _diffAngle.y, _dstAngle.y);
    calculateAngles(_startAngle.z, _diffAngle.z, _dstAngle.z);
}

void RotateTo::update(float t) {
    if (_target) applyRotation(_target, _startAngle, _diffAngle, t);
}

// --- RotateBy ---

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = new (std::nothrow) RotateBy();
    return finish(action, action && action->initWithDuration(duration, deltaAngle, deltaAngle));
}

RotateBy* RotateBy::create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    auto* action = new (std::nothrow) RotateBy();
    return finish(action, action && action->initWithDuration(duration, deltaAngleZ_X, deltaAngleZ_Y));
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
    auto* action = new (std::nothrow) RotateBy();
    return finish(action, action && action->initWithDuration(duration, deltaAngle3D));
}

bool RotateBy::initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    ActionInterval::initWithDuration(duration);
    _deltaAngle.x = deltaAngleZ_X;
    _deltaAngle.y = deltaAngleZ_Y;
    // Tells start, update, clone and reverse which of the node's rotation properties this action
    // works on.
    _is3D = false;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D) {
    ActionInterval::initWithDuration(duration);
    _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

RotateBy* RotateBy::clone() const {
    if (_is3D) return create(_duration, _deltaAngle);
    return create(_duration, _deltaAngle.x, _deltaAngle.y);
}

RotateBy* RotateBy::reverse() const {
    if (_is3D) return create(_duration, -_deltaAngle);
    // The delta is used as given, without looking for a shorter way, so 720 means two full turns
    // and its reverse undoes both.
    return create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_is3D) {
        _startAngle = target->getRotation3D();
    } else {
        _startAngle.x = target->getRotationSkewX();
        _startAngle.y = target->getRotationSkewY();
    }
}

void RotateBy::update(float t) {
    if (!_target) return;
    if (_is3D) {
        _target->setRotation3D(_startAngle + _deltaAngle * t);
        return;
    }
    applyRotation(_target, _startAngle, _deltaAngle, t);
}

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    auto* action = new (std::nothrow) MoveBy();
    return finish(action, action && action->initWithDuration(duration, deltaPosition));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const {
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the current position; the first update therefore finds no outside movement.
    _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float t) {
    if (!_target) return;
    Vec3 current = _target->getPosition3D();
    // Movement made by others since the last update is added to the start, so several moves on one
    // node add up. With a start of 0 and a delta of 100, t = 0.1 sets 10; if something else moves
    // the node to 13, the start becomes 3 and t = 0.2 gives 23.
    _startPosition = _startPosition + (current - _previousPosition);
    Vec3 next = _startPosition + _positionDelta * t;
    _target->setPosition3D(next);
    _previousPosition = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    // The destination's z is 0, so a node at another depth is moved there too.
    return create(duration, Vec3(position.x, position.y, 0));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    auto* action = new (std::nothrow) MoveTo();
    return finish(action, action && action->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _endPosition);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The way is measured when the action starts, not when it is created; from then on
    // MoveBy::update does the moving, including its allowance for outside movement.
    _positionDelta = _endPosition - target->getPosition3D();
}

// --- ScaleTo ---

ScaleTo* ScaleTo::create(float duration, float s) {
    return create(duration, s, s, s);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    // Scaling in two axes still drives the z scale to 1.
    return create(duration, sx, sy, 1.0f);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
    auto* action = new (std::nothrow) ScaleTo();
    return finish(action, action && action->initWithDuration(duration, sx, sy, sz));
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
    ActionInterval::initWithDuration(duration);
    _endScaleX = sx;
    _endScaleY = sy;
    _endScaleZ = sz;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // Taking the difference at the start lets the same action be rerun from whatever scale the
    // node then has.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

// --- Fades ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new (std::nothrow) FadeTo();
    return finish(action, action && action->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // The difference is an int, so fading down works although both ends are unsigned: from 200 to
    // 100 at t = 0.5 gives 150. Fractions are cut off, so 127.5 becomes 127.
    int value = static_cast<int>(_fromOpacity + (_toOpacity - _fromOpacity) * t);
    _target->setOpacity(static_cast<uint8_t>(value));
}

FadeIn* FadeIn::create(float d) {
    auto* action = new (std::nothrow) FadeIn();
    return finish(action, action && action->initWithDuration(d, 255));
}

FadeIn::~FadeIn() {
    CC_SAFE_RELEASE(_reverseAction);
}

void FadeIn::setReverseAction(FadeTo* ac) {
    // Held, so that restarting this fade later (a repeat) never reads a freed one.
    CC_SAFE_RETAIN(ac);
    CC_SAFE_RELEASE(_reverseAction);
    _reverseAction = ac;
}

FadeIn* FadeIn::clone() const {
    // The link to a reversed action is not copied, so a clone fades to 255.
    return create(_duration);
}

FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(_duration);
    // The fade out remembers this action and asks it for the opacity to return to. The const_cast
    // is needed because holding it changes its reference count.
    if (action) action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, because the other action learns its _fromOpacity only when it runs. If
    // that fade began at 100, this one ends at 100 instead of 255.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
    if (target) _fromOpacity = target->getOpacity();
}

FadeOut* FadeOut::create(float d) {
    auto* action = new (std::nothrow) FadeOut();
    return finish(action, action && action->initWithDuration(d, 0));
}

FadeOut::~FadeOut() {
    CC_SAFE_RELEASE(_reverseAction);
}

void FadeOut::setReverseAction(FadeTo* ac) {
    // Retained before the release for the same reason as in CallFunc::initWithTarget: the two may
    // be the same object.
    CC_SAFE_RETAIN(ac);
    CC_SAFE_RELEASE(_reverseAction);
    _reverseAction = ac;
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

FadeTo* FadeOut::reverse() const {
    // The mirror of FadeIn::reverse: a node that was faded out from 180 comes back to 180, not to
    // full opacity.
    FadeIn* action = FadeIn::create(_duration);
    if (action) action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
    if (target) _fromOpacity = target->getOpacity();
}

// --- TintTo ---

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new (std::nothrow) TintTo();
    return finish(action, action && action->initWithDuration(duration, red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The colour is taken when the action starts, so a tint that follows another one begins from
    // its result.
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    // Each channel is interpolated by itself in int and float arithmetic, so a falling channel
    // does not wrap before the final cast.
    auto channel = [t](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(static_cast<int>(from + (to - from) * t));
    };
    _target->setColor(Color3B(channel(_from.r, _to.r), channel(_from.g, _to.g), channel(_from.b, _to.b)));
}

// --- TargetedAction ---

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    auto* targeted = new (std::nothrow) TargetedAction();
    return finish(targeted, targeted && targeted->initWithTarget(target, action));
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    // Without an action there is nothing to run (a reverse of an action that has none).
    if (!action) return false;
    ActionInterval::initWithDuration(action->getDuration());
    // The node is retained because the action may run on a different node, whose lifetime says
    // nothing about this one's.
    CC_SAFE_RETAIN(target);
    _forcedTarget = target;
    action->retain();
    _action = action;
    return true;
}

TargetedAction::~TargetedAction() {
    CC_SAFE_RELEASE(_forcedTarget);
    CC_SAFE_RELEASE(_action);
}

void TargetedAction::setForcedTarget(Node* forcedTarget) {
    if (_forcedTarget == forcedTarget) return;
    // The new node is retained first, and the test above has already dealt with setting the same
    // one.
    CC_SAFE_RETAIN(forcedTarget);
    CC_SAFE_RELEASE(_forcedTarget);
    _forcedTarget = forcedTarget;
}

TargetedAction* TargetedAction::clone() const {
    // The copy acts on the same node but has its own copy of the action.
    return create(_forcedTarget, _action->clone());
}

TargetedAction* TargetedAction::reverse() const {
    return create(_forcedTarget, _action->reverse());
}

void TargetedAction::startWithTarget(Node* target) {
    // The node given here only becomes this wrapper's own target; the wrapped action is started on
    // the forced one.
    ActionInterval::startWithTarget(target);
    _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    _action->stop();
}

void TargetedAction::update(float t) {
    // The durations are equal, so the progress can be passed on unchanged.
    _action->update(t);
}

// --- ExtraAction ---

ExtraAction* ExtraAction::create() {
    auto* action = new (std::nothrow) ExtraAction();
    return finish(action, action != nullptr);
}

ExtraAction* ExtraAction::clone() const {
    // Nothing is carried over, so a copy and a reverse are both simply a new one; this lets a
    // padded single-action Sequence be cloned and reversed.
    return create();
}

ExtraAction* ExtraAction::reverse() const {
    return create();
}

NS_CC_END
