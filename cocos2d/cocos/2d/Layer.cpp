/*
 * Gives a window-sized node its input: each kind of input has a flag, a setter and a listener
 * pointer. A setter that changes its flag creates a listener or removes the current one, and the
 * listener's lambdas forward events to the virtual handlers, which do nothing here until a
 * subclass overrides them. Touch settings are copied into the listener when it is built, so
 * changing one while touches are on replaces the listener. Listeners are registered against the
 * node itself, so their priority follows its place in the scene graph.
 */
#include "2d/Layer.h"

#include <cstdio>
#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "platform/Device.h"

NS_CC_BEGIN

Layer* Layer::create() {
    // Nothrow new yields null when memory runs out, and deleting null is harmless, so one failure
    // path serves both a failed allocation and a failed init.
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        // From here the autorelease pool holds the creation reference: a caller must retain the
        // layer or add it to a parent to keep it.
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Layer::init() {
    // This is a virtual call, so a subclass's override already runs during init: for a LayerColor
    // it also moves the painted corners.
    setContentSize(_director->getWinSize());
    return true;
}

std::string Layer::getDescription() const {
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "<Layer | Tag = %d>", _tag);
    return buffer;
}

// --- Touches ---

EventListener* Layer::makeTouchListener() {
    // The mode decides which family of handlers is heard: onTouch... with a single touch, or
    // onTouches... with a vector. The other family stays silent.
    if (_touchMode == Touch::DispatchMode::ONE_BY_ONE) {
        // Swallowing is set in this branch only; the all-at-once listener below ignores
        // _swallowsTouches.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_swallowsTouches);
        // Through the virtual table, so that subclasses hear their own overrides.
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        return listener;
    }
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
        onTouchesCancelled(t, e);
    };
    return listener;
}

void Layer::setTouchEnabled(bool enabled) {
    // A repeated value stops here, so enabling twice does not register two listeners. It also
    // means a rebuild has to go through off and then on.
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (enabled) {
        if (_touchListener) return;
        _touchListener = makeTouchListener();
        // The lambdas hold a bare this, so the listener must not outlive the layer; registering it
        // with the layer as its node ties the two together.
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
        return;
    }
    // The dispatcher holds the listener, so the pointer is cleared right after removal: it may
    // dangle from then on, and a stale value would make the next enable return early.
    _eventDispatcher->removeEventListener(_touchListener);
    _touchListener = nullptr;
}

void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    // With touches off, storing the mode is enough, because the next enable reads it when it
    // builds the listener.
    if (!_touchEnabled) return;
    // Off then on replaces the listener. Calling with true alone would return at the guard and
    // leave the old mode in force. Both calls are virtual, so a subclass that overrides
    // setTouchEnabled sees the pair.
    setTouchEnabled(false);
    setTouchEnabled(true);
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    // Same scheme as setTouchMode. In all-at-once mode the rebuild still happens but changes
    // nothing in the delivery of touches.
    if (!_touchEnabled) return;
    setTouchEnabled(false);
    setTouchEnabled(true);
}

bool Layer::onTouchBegan(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    // Returning true claims the touch, which brings its moved, ended or cancelled calls here and,
    // with swallowing on, keeps it from listeners of lower priority. An override that wants only
    // some touches returns false for the rest.
    return true;
}

void Layer::onTouchMoved(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
}

void Layer::onTouchEnded(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
}

void Layer::onTouchCancelled(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

bool Layer::ccTouchBegan(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    return false;
}

void Layer::ccTouchMoved(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
}

void Layer::ccTouchEnded(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
}

void Layer::ccTouchCancelled(Touch* touch, Event* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
}

void Layer::ccTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

void Layer::ccTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

void Layer::ccTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

void Layer::ccTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    CC_UNUSED_PARAM(touches);
    CC_UNUSED_PARAM(event);
}

void Layer::registerWithTouchDispatcher() {}

// --- Accelerometer ---

void Layer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // Removal comes before the check on enabled, so both directions start from no listener, and
    // turning off needs nothing more.
    _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (!enabled) return;
    _accelerationListener = EventListenerAcceleration::create(
        [this](Acceleration* acc, Event* event) { onAcceleration(acc, event); });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
}

void Layer::setAccelerometerInterval(double interval) {
    // The interval is not stored: a call made while the accelerometer is off or the layer is not
    // running has no effect. Set it after enabling, once the layer is on stage, and again after
    // any period in which such calls were dropped.
    if (!_accelerometerEnabled || !_running) return;
    Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::didAccelerate(Acceleration* accelerationValue) {
    CC_UNUSED_PARAM(accelerationValue);
}

void Layer::onAcceleration(Acceleration* acc, Event* event) {
    CC_UNUSED_PARAM(acc);
    CC_UNUSED_PARAM(event);
}

// --- Keyboard ---

void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;
    // As with the accelerometer, the old listener goes first in both directions, so at most one is
    // registered through this setter.
    _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (!enabled) return;
    auto* listener = EventListenerKeyboard::create();
    // Key events reach the onKey... handlers with a KeyCode; the int versions, keyPressed and
    // keyReleased, are not called from here.
    listener->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* event) { onKeyPressed(code, event); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) {
        onKeyReleased(code, event);
    };
    _keyboardListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::keyPressed(int keyCode) {
    CC_UNUSED_PARAM(keyCode);
}

void Layer::keyReleased(int keyCode) {
    CC_UNUSED_PARAM(keyCode);
}

void Layer::onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event) {
    CC_UNUSED_PARAM(keyCode);
    CC_UNUSED_PARAM(event);
}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event) {
    CC_UNUSED_PARAM(keyCode);
    CC_UNUSED_PARAM(event);
}

void Layer::keyBackClicked() {}

void Layer::keyMenuClicked() {}

NS_CC_END
