#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

// Routes every input and notification event to the listeners registered for its kind.
//
// Order: fixed priorities below 0 (ascending), then the scene-graph listeners by their node's place in the
// drawn tree (the node drawn last hears first), then fixed priorities above 0. Listeners added or removed
// from inside a callback take effect when the outermost dispatch ends; a removed listener is silent at once.
// The dispatcher retains each listener it holds once and never retains nodes.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Refused silently when the listener is not available (see EventListener::checkAvailable).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // The priority must not be 0: that value marks scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers at fixed priority 1; returns the listener even when it was refused.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Spares the engine's own listeners for coming to foreground/background and renderer recreation.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // The node's paint order may have changed: its listeners are re-ranked at the next dispatch.
    void setDirtyForNode(Node* node);

    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);

protected:
    // The listeners of one id, in the two orders.
    class EventListenerVector {
    public:
        EventListenerVector() = default;
        ~EventListenerVector();
        size_t size() const;
        bool empty() const;

        void push_back(EventListener* item);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
        ssize_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ssize_t index) { _gt0Index = index; }

    private:
        std::vector<EventListener*>* _fixedListeners = nullptr;
        std::vector<EventListener*>* _sceneGraphListeners = nullptr;
        ssize_t _gt0Index = 0;
    };

    enum class DirtyFlag { NONE = 0, FIXED_PRIORITY = 1 << 0, SCENE_GRAPH_PRIORITY = 1 << 1, ALL = 3 };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    // Clears the listener's link to its node; the node's list goes when it empties.
    void unlinkFromNode(EventListener* listener);

    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void updateDirtyFlagForSceneGraph();

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);

    void dispatchEventToListeners(EventListenerVector* listeners,
                                  const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const std::function<bool(EventListener*)>& onEvent);
    void dispatchTouchEvent(EventTouch* event);

    void updateListeners(Event* event);
    void cleanToRemovedListeners();

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>*> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

NS_CC_END
