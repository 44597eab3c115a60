/*
 * Turns a keyboard event into a call to onKeyPressed or onKeyReleased. Both are public and start
 * empty: callers fill them in after create and before registering, since checkAvailable wants at
 * least one.
 */
#include "base/EventListenerKeyboard.h"

#include <new>

NS_CC_BEGIN

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init() {
    // The callbacks are looked up at each event, not copied here, so they may be assigned after
    // init.
    auto callback = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyboardEvent->getKeyCode(), event);
            return;
        }
        if (onKeyReleased) onKeyReleased(keyboardEvent->getKeyCode(), event);
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, callback);
}

bool EventListenerKeyboard::checkAvailable() {
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (!listener || !listener->init()) {
        delete listener;
        return nullptr;
    }
    // Only the two key callbacks are copied: init has already given the clone a wrapper bound to
    // itself, and copying the generic one would call back into the source.
    listener->onKeyPressed = onKeyPressed;
    listener->onKeyReleased = onKeyReleased;
    listener->autorelease();
    return listener;
}

NS_CC_END
