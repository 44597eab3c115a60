/*
 * Runs an interval action along a bent time line. The wrapper is stepped as an ordinary interval,
 * and its update hands the curve's value to the inner action's update, so the inner action's own
 * clock never advances. The factories share one path: allocate, initialise around the inner action
 * (which is retained), autorelease, or return null. Cloning copies the inner action under the same
 * curve; reversing wraps the reversed inner action, in the In/Out pairs with the opposite curve.
 * The wrapper must be started before it is updated, since starting it also starts the inner
 * action.
 */
#include "2d/ActionEase.h"

#include <new>

#include "2d/TweenFunction.h"
#include "base/Log.h"

NS_CC_BEGIN

namespace {

// Initialises a new ease around an inner action and autoreleases it; null when the inner action
// is null.
template <class T, class... Args>
T* finishEase(T* ease, ActionInterval* action, Args... args) {
    // The argument pack picks the initWithAction of the concrete type: none for the plain eases, a
    // rate or a period for the others.
    if (ease && action && ease->initWithAction(action, args...)) {
        ease->autorelease();
        return ease;
    }
    // Reached with a null ease as well, where delete does nothing. Otherwise Ref's virtual
    // destructor leads to ~ActionEase, which releases the inner action if one was taken.
    delete static_cast<Ref*>(ease);
    return nullptr;
}

// The inner action's clone or reverse, null when there is no inner action.
ActionInterval* cloneOf(ActionInterval* inner) {
    // A null result, here or from an inner action that cannot be copied, makes create return null
    // instead of an ease around nothing.
    return inner ? inner->clone() : nullptr;
}
ActionInterval* reverseOf(ActionInterval* inner) {
    return inner ? inner->reverse() : nullptr;
}

}  // namespace

// --- ActionEase ---

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // The inner action's length is copied once, so changing its duration later does not change the
    // wrapper's.
    initWithDuration(action->getDuration());
    _inner = action;
    action->retain();
    return true;
}

ActionEase::~ActionEase() {
    CC_SAFE_RELEASE(_inner);
}

// The base call sets _target, which the next line passes on. With a missing node or inner action
// neither of the two is started.
void ActionEase::startWithTarget(Node* target) {
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop() {
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

// The straight line, for a subclass without its own curve. _inner is used unchecked, which holds
// because initWithAction refuses null.
void ActionEase::update(float t) {
    _inner->update(t);
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    if (!ActionEase::initWithAction(action)) return false;
    _period = period;
    return true;
}

// --- EaseOut ---

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return finishEase(new (std::nothrow) EaseOut(), action, rate);
}

void EaseOut::update(float t) {
    _inner->update(tweenfunc::easeOut(t, _rate));
}

EaseOut* EaseOut::clone() const {
    return create(cloneOf(_inner), _rate);
}

// The exponent-like rate is inverted rather than the class changed: a rate of 2 comes back as 0.5,
// and reversing again gives 2. The rate must not be 0.
EaseOut* EaseOut::reverse() const {
    return create(reverseOf(_inner), 1.0f / _rate);
}

// --- Eases without parameters ---

#define CC_DEFINE_SIMPLE_EASE(CLASS, CURVE, REVERSE)           \
    CLASS* CLASS::create(ActionInterval* action) {             \
        return finishEase(new (std::nothrow) CLASS(), action); \
    }                                                          \
    void CLASS::update(float t) {                              \
        _inner->update(tweenfunc::CURVE(t));                   \
    }                                                          \
    CLASS* CLASS::clone() const {                              \
        return create(cloneOf(_inner));                        \
    }                                                          \
    ActionEase* CLASS::reverse() const {                       \
        return REVERSE::create(reverseOf(_inner));             \
    }

// The third argument names the opposite ease. Played backwards, a slow start becomes a slow end,
// so the reversed inner action needs the Out curve where the original had In, and the other way
// round.
CC_DEFINE_SIMPLE_EASE(EaseExponentialIn, expoEaseIn, EaseExponentialOut)
CC_DEFINE_SIMPLE_EASE(EaseExponentialOut, expoEaseOut, EaseExponentialIn)
CC_DEFINE_SIMPLE_EASE(EaseSineIn, sineEaseIn, EaseSineOut)
CC_DEFINE_SIMPLE_EASE(EaseSineOut, sineEaseOut, EaseSineIn)
CC_DEFINE_SIMPLE_EASE(EaseBackIn, backEaseIn, EaseBackOut)
CC_DEFINE_SIMPLE_EASE(EaseBackOut, backEaseOut, EaseBackIn)

#undef CC_DEFINE_SIMPLE_EASE

// --- Elastic ---

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    return finishEase(new (std::nothrow) EaseElasticIn(), action, period);
}

void EaseElasticIn::update(float t) {
    _inner->update(tweenfunc::elasticEaseIn(t, _period));
}

EaseElasticIn* EaseElasticIn::clone() const {
    return create(cloneOf(_inner), _period);
}

// The period is handed over, so the swing keeps its width in the opposite curve.
EaseElastic* EaseElasticIn::reverse() const {
    return EaseElasticOut::create(reverseOf(_inner), _period);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action) {
    return create(action, 0.3f);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return finishEase(new (std::nothrow) EaseElasticOut(), action, period);
}

void EaseElasticOut::update(float t) {
    _inner->update(tweenfunc::elasticEaseOut(t, _period));
}

EaseElasticOut* EaseElasticOut::clone() const {
    return create(cloneOf(_inner), _period);
}

EaseElastic* EaseElasticOut::reverse() const {
    return EaseElasticIn::create(reverseOf(_inner), _period);
}

// --- Bounce ---

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) {
    return finishEase(new (std::nothrow) EaseBounceIn(), action);
}

void EaseBounceIn::update(float t) {
    _inner->update(tweenfunc::bounceEaseIn(t));
}

EaseBounceIn* EaseBounceIn::clone() const {
    return create(cloneOf(_inner));
}

// Bounces swap In for Out just as the elastic pair does, but have no parameter to carry over.
EaseBounce* EaseBounceIn::reverse() const {
    return EaseBounceOut::create(reverseOf(_inner));
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    return finishEase(new (std::nothrow) EaseBounceOut(), action);
}

void EaseBounceOut::update(float t) {
    _inner->update(tweenfunc::bounceEaseOut(t));
}

EaseBounceOut* EaseBounceOut::clone() const {
    return create(cloneOf(_inner));
}

EaseBounce* EaseBounceOut::reverse() const {
    return EaseBounceIn::create(reverseOf(_inner));
}

NS_CC_END
