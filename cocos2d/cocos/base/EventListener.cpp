/*
 * Sets the starting state shared by the listener kinds and supplies the default availability test,
 * which asks only for a non-empty generic callback.
 */
#include "base/EventListener.h"

NS_CC_BEGIN

bool EventListener::init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = t;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable() {
    return static_cast<bool>(_onEvent);
}

NS_CC_END
