/*
 * Declares the keyboard listener, whose callers assign its callbacks directly.
 */
#pragma once

#include <functional>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

NS_CC_BEGIN

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    EventListenerKeyboard* clone() override;
    bool checkAvailable() override;

    /* Either callback may stay empty; a listener with only onKeyReleased is available and ignores
       presses. */
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

NS_CC_END
