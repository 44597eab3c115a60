#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Event;
class Node;

// Something that wants events of one kind. The event dispatcher files a listener under its id, keeps it
// alive while it is registered, and maintains its registered, priority, node and paused state.
class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8
    };

    using ListenerID = std::string;

    ~EventListener() override = default;

    // Whether the listener has what it needs to be registered.
    virtual bool checkAvailable();
    virtual EventListener* clone() = 0;

    // A disabled listener stays registered but is skipped.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    bool isRegistered() const { return _isRegistered; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    int getFixedPriority() const { return _fixedPriority; }
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    Node* getAssociatedNode() const { return _node; }
    void setAssociatedNode(Node* node) { _node = node; }
    const std::function<void(Event*)>& getOnEvent() const { return _onEvent; }

protected:
    EventListener() = default;
    bool init(Type t, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    // 0 means the listener is ordered by its node's place in the scene graph.
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;

private:
    friend class EventDispatcher;

    // Where the dispatcher holds the listener and at which index, so that taking it out needs no search
    // however many listeners there are.
    enum class Place { NONE, QUEUED, FIXED_PRIORITY, SCENE_GRAPH_PRIORITY };
    Place _place = Place::NONE;
    size_t _slot = 0;
};

NS_CC_END
