/*
 * Declares the input-aware node that colour layers and menus derive from. Subclasses override the
 * on... handlers and switch the matching input on; the setters keep a flag, a listener pointer and
 * the dispatcher's registration in step. The flags all start off, so a plain layer receives no
 * input until asked to.
 */
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/EventKeyboard.h"
#include "base/Touch.h"

NS_CC_BEGIN

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;

// The node a screen is built on: it fills the window and registers itself, with one call each, for
// touches, keys or the accelerometer. Placed by its bottom-left corner; scale and rotation turn about
// its centre.
class Layer : public Node {
public:
    static Layer* create();

    std::string getDescription() const override;
    // Sets the size to that of the window and returns true. A subclass that overrides it should
    // call this version first, then apply its own size.
    bool init() override;

    // Older entry points; nothing calls them.
    virtual bool ccTouchBegan(Touch* touch, Event* event);
    virtual void ccTouchMoved(Touch* touch, Event* event);
    virtual void ccTouchEnded(Touch* touch, Event* event);
    virtual void ccTouchCancelled(Touch* touch, Event* event);
    virtual void ccTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void ccTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void ccTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void ccTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // One touch at a time: the layer claims every touch it is offered.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Used in all-at-once mode, the default. These return nothing, so a layer cannot claim or
    // refuse single touches through them.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // The accelerometer listener calls onAcceleration, not this, so overriding this one alone
    // receives nothing from it.
    virtual void didAccelerate(Acceleration* accelerationValue);
    virtual void onAcceleration(Acceleration* acc, Event* event);

    // Empty, and not called by setTouchEnabled; registration happens there instead.
    virtual void registerWithTouchDispatcher();

    virtual bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    // May be called before or after enabling touches; when they are on, the listener is replaced
    // at once.
    virtual void setTouchMode(Touch::DispatchMode mode);
    virtual Touch::DispatchMode getTouchMode() const { return _touchMode; }
    // Matters only in one-by-one mode, though the value is kept across mode changes.
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Takes effect only while the accelerometer is enabled and the layer is running; otherwise the
    // value is dropped.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void keyPressed(int keyCode);
    virtual void keyReleased(int keyCode);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    // Keypad and keyboard share one flag and one listener, so turning either off turns off both.
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void keyBackClicked();
    virtual void keyMenuClicked();

    // The registered listeners (held by the event dispatcher); null while the matching flag is off.
    EventListener* getTouchListener() const { return _touchListener; }
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return _accelerationListener; }

protected:
    Layer();
    ~Layer() override = default;

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Plain pointers without a retain: they are valid only while the dispatcher keeps the
    // listener, so whoever removes a listener must null its pointer too. Menu registers its own
    // touch listener without storing it here.
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    // A subclass that overrides onTouchBegan and relies on setTouchEnabled must first select
    // ONE_BY_ONE, or its override is not called.
    Touch::DispatchMode _touchMode = Touch::DispatchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;

private:
    // Returns a new listener that is not yet registered; setTouchEnabled stores it and hands it to
    // the dispatcher.
    EventListener* makeTouchListener();
    CC_DISALLOW_COPY_AND_ASSIGN(Layer);
};

NS_CC_END
