#pragma once

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Node;

// Something that happened, on its way through the event dispatcher to the listeners of its kind.
class Event : public Ref {
public:
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6
    };

    explicit Event(Type type);
    ~Event() override = default;

    Type getType() const { return _type; }
    // A listener stops the event from reaching the listeners after it; the dispatcher checks after every
    // callback.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    // The node of the listener being called; null while a fixed-priority listener hears the event.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

NS_CC_END
