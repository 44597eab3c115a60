#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    // The listeners of one id, in the two orders. A listener taken out leaves a hole (a null entry), so
    // that removal costs the same however many listeners there are and walks in progress keep their
    // indexes; the holes are closed when they outnumber the listeners, or after the outermost dispatch.
    class EventListenerVector {
    public:
        EventListenerVector() = default;
        ~EventListenerVector();
        // The listeners filed, holes not counted.
        size_t size() const;
        bool empty() const;

        void push_back(EventListener* item);
        // Leaves a hole where the listener is filed; the caller keeps the reference the list held.
        void erase(EventListener* item);
        // Leaves holes in place of every listener and hands them, with their references, to `out`.
        void takeAll(std::vector<EventListener*>& out);
        // Closes the holes of a list that has more holes than listeners: the cost is paid by the removals.
        void compactIfSparse();
        // Closes every hole, and takes out the listeners unregistered behind the dispatcher's back, handing
        // them with their references to `dropped`.
        void dropUnregistered(std::vector<EventListener*>& dropped);
        // After a sort: each listener learns its new index.
        void renumber();
        void clearSceneGraphListeners();
        void clearFixedListeners();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
        ssize_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ssize_t index) { _gt0Index = index; }

    private:
        // Keeps the order of the listeners left and tells them their new indexes.
        static void compact(std::vector<EventListener*>& listeners, EventListener::Place place,
                            std::vector<EventListener*>* dropped);
        void compactFixed(std::vector<EventListener*>* dropped);
        void compactSceneGraph(std::vector<EventListener*>* dropped);

        std::vector<EventListener*>* _fixedListeners = nullptr;
        std::vector<EventListener*>* _sceneGraphListeners = nullptr;
        size_t _fixedHoles = 0;
        size_t _sceneGraphHoles = 0;
        ssize_t _gt0Index = 0;
    };

    enum class DirtyFlag { NONE = 0, FIXED_PRIORITY = 1 << 0, SCENE_GRAPH_PRIORITY = 1 << 1, ALL = 3 };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    // Takes the listener out of its list or of the to-add list; the caller owns the reference it held.
    void takeOut(EventListener* listener);
    // Gives back the reference a list held: at once when idle, else after the outermost dispatch, since a
    // walk in progress may still reach the listener.
    void releaseTakenOut(EventListener* listener);
    // Marks a listener registered or not, and keeps the set of registered listeners with it.
    void setRegistered(EventListener* listener, bool registered);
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
    // The listeners registered now, by address only: a remove may name one that the dispatcher has
    // already let go of (and that may be freed), and it must then do nothing without touching it.
    std::unordered_set<const EventListener*> _registeredListeners;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>*> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    // Listeners added during a dispatch; a listener taken out again leaves a hole.
    std::vector<EventListener*> _toAddedListeners;
    // Listeners taken out of their list during a dispatch, released after the outermost one. A tap that
    // closes a long list puts thousands here; in chunks, growing never copies the list or asks the
    // allocator for one large block in the middle of the teardown.
    std::deque<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

NS_CC_END
