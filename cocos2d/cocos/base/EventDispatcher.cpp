/*
 * Files listeners by id and hands each dispatched event to those of its kind: negative fixed
 * priorities first, then scene-graph listeners from the topmost node down, then positive fixed
 * priorities. Changes only mark an id or a node as dirty, and the next dispatch sorts what it
 * needs before it walks the lists. While a dispatch runs, added listeners wait in a queue and
 * removed ones leave null holes, so lists being walked keep their length. The outermost dispatch
 * then closes the holes, files the queue and releases what was taken out. The dispatcher holds one
 * reference for each time a listener is added.
 */
#include "base/EventDispatcher.h"

#include <algorithm>
#include <new>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Macros.h"

NS_CC_BEGIN

namespace {

// These ids are keys of the listener map: an event reaches a listener only if both yield the same
// string.
const char* const kMouseListenerID = "__cc_mouse";
const char* const kFocusListenerID = "__cc_focus_event";
const char* const kControllerListenerID = "__cc_controller";

// Decrements the nesting depth on every way out of a dispatch.
class DispatchGuard {
public:
    explicit DispatchGuard(int& count) : _count(count) { ++_count; }
    ~DispatchGuard() { --_count; }

private:
    // A reference to the dispatcher's own counter, so nested dispatches raise the same number: 1
    // in the outermost, 2 in one started from a callback. Clean-up relies on this to tell them
    // apart.
    int& _count;
};

// A hole left by a listener taken out is never eligible.
bool isEligible(const EventListener* listener) {
    // The null test has to come first, since the walks pass holes in here unchecked.
    return listener && listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// --- The running scene and its cameras ---
// Scene-graph listeners are ranked by their node's place in the running scene and hear touches camera by
// camera; while no scene runs they stay unranked and silent.
Node* runningScene() {
    return Director::getInstance()->getRunningScene();
}

// A camera with its flag, which is tested against a node's camera mask to decide whether this pass
// offers the event to that node's listener.
struct CameraPass {
    Camera* camera;
    unsigned short flag;
};

// The visible cameras of a scene, the one drawn last first.
std::vector<CameraPass> camerasTopFirst(Node* scene) {
    // With cameras A, B and C in drawing order and B hidden, the result is C, A. The cast below
    // needs the argument to be a real Scene, which holds for what runningScene() returns.
    std::vector<CameraPass> passes;
    const std::vector<Camera*>& cameras = static_cast<Scene*>(scene)->getCameras();
    for (auto camera = cameras.rbegin(); camera != cameras.rend(); ++camera) {
        if ((*camera)->isVisible()) passes.push_back({*camera, (*camera)->getCameraFlag()});
    }
    return passes;
}

// Publishes the camera of the current pass so that code run by the callbacks can ask for it. Null
// ends the passes; without that the last camera would stay set after the walk.
void setVisitingCamera(const CameraPass* pass) {
    Camera::setVisitingCamera(pass ? pass->camera : nullptr);
}

}  // namespace

// The id under which listeners of an event's kind are filed; touches use both touch ids instead.
static EventListener::ListenerID __getListenerID(Event* event) {
    switch (event->getType()) {
        case Event::Type::ACCELERATION:
            return "__cc_acceleration";
        // A custom event has no fixed id: its name is the key, in the same key space as the ids of
        // the built-in kinds.
        case Event::Type::CUSTOM:
            return static_cast<EventCustom*>(event)->getEventName();
        case Event::Type::KEYBOARD:
            return "__cc_keyboard";
        case Event::Type::MOUSE:
            return kMouseListenerID;
        case Event::Type::FOCUS:
            return kFocusListenerID;
        case Event::Type::GAME_CONTROLLER:
            return kControllerListenerID;
        case Event::Type::TOUCH:
            break;
    }
    return "";
}

// --- EventListenerVector ---

EventDispatcher::EventListenerVector::~EventListenerVector() {
    // Only the vectors are freed. References to listeners still in them are not released here, so
    // the lists have to be emptied first.
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

// Counts listeners, not slots: a list of 5 slots with 2 holes adds 3. A vector made of holes alone
// therefore counts as empty, and its map entry can be deleted although the lists still have a
// length.
size_t EventDispatcher::EventListenerVector::size() const {
    size_t count = 0;
    if (_sceneGraphListeners) count += _sceneGraphListeners->size() - _sceneGraphHoles;
    if (_fixedListeners) count += _fixedListeners->size() - _fixedHoles;
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return size() == 0;
}

// Priority 0 selects the scene-graph list, any other value the fixed list. The place and slot
// written into the listener let erase() find it later without a search. The entry goes to the end,
// so the caller has to mark the id dirty to get it sorted.
void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    const bool sceneGraph = listener->getFixedPriority() == 0;
    auto*& target = sceneGraph ? _sceneGraphListeners : _fixedListeners;
    if (!target) {
        target = new std::vector<EventListener*>();
        target->reserve(100);
    }
    listener->_place =
        sceneGraph ? EventListener::Place::SCENE_GRAPH_PRIORITY : EventListener::Place::FIXED_PRIORITY;
    listener->_slot = target->size();
    target->push_back(listener);
}

// Takes a filed listener out in constant time by leaving a hole, so the slots of the others stay
// valid and a running walk sees no change of length. The listener must be in one of the two lists:
// any place but the scene-graph one is taken to mean the fixed list. The reference is left to the
// caller.
void EventDispatcher::EventListenerVector::erase(EventListener* listener) {
    const bool sceneGraph = listener->_place == EventListener::Place::SCENE_GRAPH_PRIORITY;
    std::vector<EventListener*>& target = *(sceneGraph ? _sceneGraphListeners : _fixedListeners);
    CCASSERT(target[listener->_slot] == listener, "a filed listener knows its index");
    target[listener->_slot] = nullptr;
    ++(sceneGraph ? _sceneGraphHoles : _fixedHoles);
    // Marks the listener as filed nowhere, so that a second removal returns early instead of using
    // a stale slot.
    listener->_place = EventListener::Place::NONE;
}

// Empties both lists but keeps their length, turning each entry into a hole. The listeners are
// appended to the output with their references, so the caller owes one release for each entry it
// receives.
void EventDispatcher::EventListenerVector::takeAll(std::vector<EventListener*>& out) {
    auto take = [&out](std::vector<EventListener*>* target, size_t& holes) {
        if (!target) return;
        for (EventListener*& entry : *target) {
            if (!entry) continue;
            entry->_place = EventListener::Place::NONE;
            out.push_back(entry);
            entry = nullptr;
        }
        // Each slot is a hole now, so size() yields 0 for this list.
        holes = target->size();
    };
    take(_sceneGraphListeners, _sceneGraphHoles);
    take(_fixedListeners, _fixedHoles);
}

// Moves the remaining entries forward over the holes in one pass, keeping their order: A, hole, B,
// hole, C becomes A, B, C with slots 0, 1, 2. With an output list, entries that are no longer
// registered are moved there, and the caller has to release them; with null, only holes are
// closed. No walk may be under way, because slots and length change.
void EventDispatcher::EventListenerVector::compact(std::vector<EventListener*>& listeners,
                                                   EventListener::Place place,
                                                   std::vector<EventListener*>* dropped) {
    size_t kept = 0;
    for (size_t i = 0; i < listeners.size(); ++i) {
        EventListener* listener = listeners[i];
        if (!listener) continue;
        // A listener filed twice knows only the index of its later entry.
        const bool filedHere = listener->_place == place && listener->_slot == i;
        if (dropped && !listener->isRegistered()) {
            if (filedHere) listener->_place = EventListener::Place::NONE;
            dropped->push_back(listener);
            continue;
        }
        if (filedHere) listener->_slot = kept;
        listeners[kept++] = listener;
    }
    listeners.resize(kept);
}

// Also recounts the entries below zero at the front, because closing holes there shifts the point
// where the walks switch to scene-graph listeners. If the list is waiting for a sort, the count is
// provisional and the sort sets it again.
void EventDispatcher::EventListenerVector::compactFixed(std::vector<EventListener*>* dropped) {
    compact(*_fixedListeners, EventListener::Place::FIXED_PRIORITY, dropped);
    _fixedHoles = 0;
    ssize_t below0 = 0;
    for (const EventListener* listener : *_fixedListeners) {
        if (listener->getFixedPriority() >= 0) break;
        ++below0;
    }
    _gt0Index = below0;
}

void EventDispatcher::EventListenerVector::compactSceneGraph(std::vector<EventListener*>* dropped) {
    compact(*_sceneGraphListeners, EventListener::Place::SCENE_GRAPH_PRIORITY, dropped);
    _sceneGraphHoles = 0;
}

// Compacts a list only when more than half of it is holes: 5 holes in 10 slots stay, 6 are closed.
// This spreads the cost of moving entries over many removals. It must run outside a dispatch.
void EventDispatcher::EventListenerVector::compactIfSparse() {
    if (_fixedListeners && _fixedHoles * 2 > _fixedListeners->size()) compactFixed(nullptr);
    if (_sceneGraphListeners && _sceneGraphHoles * 2 > _sceneGraphListeners->size()) {
        compactSceneGraph(nullptr);
    }
}

// Closes all holes whatever their share and collects the entries that are no longer registered,
// which can remain when a listener was filed twice and removed once.
void EventDispatcher::EventListenerVector::dropUnregistered(std::vector<EventListener*>& dropped) {
    if (_fixedListeners) compactFixed(&dropped);
    if (_sceneGraphListeners) compactSceneGraph(&dropped);
}

// Restores the slots after a sort has moved the entries; erase() would otherwise clear another
// listener's entry. The place is compared so that a listener filed elsewhere since keeps the slot
// it has there.
void EventDispatcher::EventListenerVector::renumber() {
    auto number = [](std::vector<EventListener*>* target, EventListener::Place place) {
        if (!target) return;
        for (size_t i = 0; i < target->size(); ++i) {
            EventListener* listener = (*target)[i];
            if (listener && listener->_place == place) listener->_slot = i;
        }
    };
    number(_fixedListeners, EventListener::Place::FIXED_PRIORITY);
    number(_sceneGraphListeners, EventListener::Place::SCENE_GRAPH_PRIORITY);
}

// Frees the vector without releasing entries, so it is called once the list has none left. The
// next push_back() creates a new one.
void EventDispatcher::EventListenerVector::clearSceneGraphListeners() {
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
    _sceneGraphHoles = 0;
}

// The count of entries below zero keeps its old value. The walks read it only while a fixed list
// exists, and adding to a new list marks the id for the sort that sets it again.
void EventDispatcher::EventListenerVector::clearFixedListeners() {
    delete _fixedListeners;
    _fixedListeners = nullptr;
    _fixedHoles = 0;
}

// --- EventDispatcher ---

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(50);
    // Listeners under these ids survive removeAllEventListeners() for as long as the ids are in
    // this set.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    // Without the internal ids the engine's own listeners go as well.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

// Ties the listener to a node, whose place in the scene decides its turn. Node and priority are
// set before addEventListener(), which reads both to choose the list and to bind the node. The
// paused state is left alone here, since it follows the node.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    CCASSERT(listener && node, "a scene-graph listener needs a listener and a node");
    // Where the assertion is compiled out, bad arguments and a listener that reports itself
    // unavailable are ignored without a reference being taken.
    if (!listener || !node || !listener->checkAvailable()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    setRegistered(listener, true);
    addEventListener(listener);
}

// Files the listener by number alone: below zero it hears events before the scene-graph listeners,
// above zero after them. Zero is ruled out because it would put a listener without a node into the
// scene-graph list.
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    CCASSERT(listener, "the listener must not be null");
    CCASSERT(fixedPriority != 0, "0 is the priority of scene-graph listeners");
    if (!listener || !listener->checkAvailable()) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    setRegistered(listener, true);
    // No node will ever resume this listener, so a pause left from earlier use has to be lifted
    // here.
    listener->setPaused(false);
    addEventListener(listener);
}

// Registers the callback with priority 1, hence after the scene-graph listeners and those below
// zero. The dispatcher's reference keeps the listener alive; the returned pointer serves to remove
// it later.
EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// A scene-graph listener is bound to its node at once, also while it waits in the to-add list, so that
// pausing, resuming and destroying the node reach it without a search of that list.
void EventDispatcher::addEventListener(EventListener* listener) {
    // This reference belongs to the list or queue that holds the listener and is given back when
    // the listener is removed.
    listener->retain();
    Node* node = listener->getAssociatedNode();
    if (listener->getFixedPriority() == 0 && node) associateNodeAndEventListener(node, listener);
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
        return;
    }
    // A list being walked must not grow, so the listener waits and hears nothing of the current
    // dispatch. Its index in the queue lets a removal clear the entry directly.
    listener->_place = EventListener::Place::QUEUED;
    listener->_slot = _toAddedListeners.size();
    _toAddedListeners.push_back(listener);
}

// Files a listener at once, creating the vector for its id on first use. It takes no reference,
// since addEventListener() already did, and must run only when no list is being walked.
void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners) {
        listeners = new EventListenerVector();
        _listenerMap.emplace(listenerID, listeners);
    }
    listeners->push_back(listener);

    if (listener->getFixedPriority() != 0) {
        setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
        return;
    }
    setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
    Node* node = listener->getAssociatedNode();
    // A node that is not running resumes its listeners when it enters.
    if (node && node->isRunning()) resumeEventListenersForTarget(node);
}

// Adds the listener to the node's list, which is created for the first listener and deleted with
// the last. A node is therefore a key of the map only while it has listeners, which other methods
// use as their test for that.
void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = _nodeListenersMap.find(node);
    std::vector<EventListener*>* listeners = nullptr;
    if (found == _nodeListenersMap.end()) {
        listeners = new std::vector<EventListener*>();
        _nodeListenersMap.emplace(node, listeners);
    } else {
        listeners = found->second;
    }
    listeners->push_back(listener);
}

// An unknown node or listener is ignored. The list may be deleted in here, so a caller must not be
// iterating over it.
void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end()) return;
    std::vector<EventListener*>* listeners = found->second;
    auto position = std::find(listeners->begin(), listeners->end(), listener);
    if (position != listeners->end()) listeners->erase(position);
    if (!listeners->empty()) return;
    _nodeListenersMap.erase(found);
    delete listeners;
}

// Clears the link in both directions. Fixed-priority listeners have no node and return early. A
// camera pass that still holds the listener sees the null node and skips it.
void EventDispatcher::unlinkFromNode(EventListener* listener) {
    Node* node = listener->getAssociatedNode();
    if (!node) return;
    dissociateNodeAndEventListener(node, listener);
    listener->setAssociatedNode(nullptr);
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(
    const EventListener::ListenerID& listenerID) const {
    auto found = _listenerMap.find(listenerID);
    return found == _listenerMap.end() ? nullptr : found->second;
}

// Combines flags as bits, so one id can wait for both sorts at once. A first call creates the
// entry with value 0, which leaves just the given flag.
void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag) {
    DirtyFlag& entry = _priorityDirtyFlagMap[listenerID];
    entry = static_cast<DirtyFlag>(static_cast<int>(entry) | static_cast<int>(flag));
}

// Records the nodes of a whole subtree that have listeners, because a change at one node can alter
// the drawing order of its descendants. The listener ids are looked up later, so repeated changes
// before a dispatch cost one set entry for each node.
void EventDispatcher::setDirtyForNode(Node* node) {
    if (_nodeListenersMap.count(node)) _dirtyNodes.insert(node);
    for (Node* child : node->getChildren()) setDirtyForNode(child);
}

// Turns the dirty nodes into dirty ids and has to run before the sort, which looks at ids only.
// Nodes that have lost their listeners since are skipped.
void EventDispatcher::updateDirtyFlagForSceneGraph() {
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        if (found == _nodeListenersMap.end()) continue;
        for (EventListener* listener : *found->second) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

// --- Removing ---

void EventDispatcher::takeOut(EventListener* listener) {
    // Read before erase() resets it, since the choice of dirty flag below still needs it.
    const EventListener::Place place = listener->_place;
    // Cleared at once, so that a walk that meets the listener later in the same dispatch passes it
    // over.
    setRegistered(listener, false);
    unlinkFromNode(listener);
    if (place == EventListener::Place::QUEUED) {
        // The queue keeps a hole as well, because the indexes of the other waiting listeners must
        // not shift.
        _toAddedListeners[listener->_slot] = nullptr;
        listener->_place = EventListener::Place::NONE;
        return;
    }
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    // The lookup is not tested for failure: a listener whose place is one of the two lists has an
    // entry under its id, as vectors are deleted only when empty. This relies on the id staying
    // the same while the listener is filed.
    auto found = _listenerMap.find(listenerID);
    EventListenerVector* listeners = found->second;
    listeners->erase(listener);
    setDirty(listenerID, place == EventListener::Place::SCENE_GRAPH_PRIORITY ? DirtyFlag::SCENE_GRAPH_PRIORITY
                                                                             : DirtyFlag::FIXED_PRIORITY);
    // A dispatch may be walking the lists: they keep their length until it ends.
    if (_inDispatch != 0) return;
    if (!listeners->empty()) {
        listeners->compactIfSparse();
        return;
    }
    // The last listener of this id is gone, so flag, map entry and vector go together.
    _priorityDirtyFlagMap.erase(listenerID);
    _listenerMap.erase(found);
    delete listeners;
}

// Gives back the reference of a listener that was in a list. During a dispatch a walk may hold the
// bare pointer, or the listener's own callback may be running, so the release waits for the
// clean-up.
void EventDispatcher::releaseTakenOut(EventListener* listener) {
    if (_inDispatch == 0) {
        listener->release();
    } else {
        _toRemovedListeners.push_back(listener);
    }
}

// Keeps the listener's flag and the set in step. The set can be searched with a pointer alone,
// without reading the object behind it.
void EventDispatcher::setRegistered(EventListener* listener, bool registered) {
    listener->setRegistered(registered);
    if (registered) {
        _registeredListeners.insert(listener);
    } else {
        _registeredListeners.erase(listener);
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // An unregistered pointer is turned away before it is dereferenced, so removing a listener
    // twice does nothing, even if it has been destroyed in between.
    if (!listener || _registeredListeners.count(listener) == 0) return;
    if (listener->_place == EventListener::Place::NONE) return;
    const bool queued = listener->_place == EventListener::Place::QUEUED;
    takeOut(listener);
    // No walk reaches a listener that was only waiting to be added.
    if (queued) {
        listener->release();
    } else {
        releaseTakenOut(listener);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    // Both containers are keyed by the bare address of the node. The entries have to go with its
    // listeners, or the address of a destroyed node would remain.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    // Its list holds the listeners waiting in the to-add list as well.
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // A copy, because each removal edits the node's list and the last one deletes it.
        const std::vector<EventListener*> listeners = *found->second;
        for (EventListener* listener : listeners) removeEventListener(listener);
    }

    if (!recursive) return;
    for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID) {
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second;
        // The listeners are first taken out and unlinked, and released only at the end. A release
        // may destroy objects that call back into the dispatcher, and by then the maps are
        // consistent again.
        std::vector<EventListener*> takenOut;
        listeners->takeAll(takenOut);
        for (EventListener* listener : takenOut) {
            setRegistered(listener, false);
            unlinkFromNode(listener);
        }
        _priorityDirtyFlagMap.erase(listenerID);
        // While dispatching, the emptied vector stays for the walk and goes after it.
        if (_inDispatch == 0) {
            _listenerMap.erase(found);
            delete listeners;
        }
        for (EventListener* listener : takenOut) releaseTakenOut(listener);
    }

    // Listeners of this id may also be waiting in the queue. They are cleared in place and
    // released at once, since no walk has reached them.
    for (EventListener*& pending : _toAddedListeners) {
        EventListener* listener = pending;
        if (!listener || listener->getListenerID() != listenerID) continue;
        pending = nullptr;
        listener->_place = EventListener::Place::NONE;
        setRegistered(listener, false);
        unlinkFromNode(listener);
        listener->release();
    }
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
    // The ids are copied first because removing the listeners of an id can erase its map entry,
    // which would break the loop over the map.
    std::vector<EventListener::ListenerID> ids;
    ids.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            cleanMap = false;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const auto& id : ids) removeEventListenersForListenerID(id);
    if (_inDispatch == 0 && cleanMap) _listenerMap.clear();
}

// --- Pausing ---

// A node's list holds its listeners waiting in the to-add list as well.
void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // The flag is read by isEligible(), so paused listeners stay filed and keep their rank.
        for (EventListener* listener : *found->second) listener->setPaused(true);
    }
    if (!recursive) return;
    for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
}

// Unpauses the node's listeners and marks its whole subtree for a new ranking, since the nodes may
// have no rank yet or one from another position in the tree.
void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) listener->setPaused(false);
    }
    setDirtyForNode(target);
    if (!recursive) return;
    for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
}

// --- Sorting ---

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == DirtyFlag::NONE) return;
    const int flag = static_cast<int>(found->second);
    // Cleared before sorting, so that the branch without a scene below can set it again for the
    // next dispatch.
    found->second = DirtyFlag::NONE;

    if (flag & static_cast<int>(DirtyFlag::FIXED_PRIORITY)) sortEventListenersOfFixedPriority(listenerID);
    if (!(flag & static_cast<int>(DirtyFlag::SCENE_GRAPH_PRIORITY))) return;
    Node* root = runningScene();
    if (root) {
        sortEventListenersOfSceneGraphPriority(listenerID, root);
    } else {
        // No scene runs yet: rank at a later dispatch.
        _priorityDirtyFlagMap[listenerID] = DirtyFlag::SCENE_GRAPH_PRIORITY;
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners) return;
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    if (!fixed) return;
    // Holes go last, where the walks skip them.
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* l1, const EventListener* l2) {
        // A listener comes before a hole, and two holes count as equal, which std::stable_sort
        // needs for a consistent order. Being stable, the sort leaves listeners of equal priority
        // in their existing order.
        if (!l1 || !l2) return l1 && !l2;
        return l1->getFixedPriority() < l2->getFixedPriority();
    });
    listeners->renumber();
    // For priorities -5, -1, 2 and a hole this gives 2: the walks call slots 0 and 1 before the
    // scene-graph listeners and start at slot 2 after them.
    ssize_t below0 = 0;
    for (const EventListener* listener : *fixed) {
        if (!listener || listener->getFixedPriority() >= 0) break;
        ++below0;
    }
    listeners->setGt0Index(below0);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners) return;
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (!sceneGraph) return;

    // Ranks are built afresh for each sort, because any node may have moved since the last one.
    // Ranking starts at 1.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    std::stable_sort(sceneGraph->begin(), sceneGraph->end(), [this](EventListener* l1, EventListener* l2) {
        if (!l1 || !l2) return l1 && !l2;
        // The highest rank comes first, so the node drawn last hears the event first. A node
        // outside the running scene was never ranked: the lookup yields 0, and its listeners end
        // up behind the ranked ones.
        return _nodePriorityMap[l1->getAssociatedNode()] > _nodePriorityMap[l2->getAssociatedNode()];
    });
    listeners->renumber();
}

// Walks the tree in drawing order and collects the nodes with listeners by global Z; the root call
// then numbers them. Take a root with child A at local Z -1 and child B at 2, all with listeners
// and global Z 0: A gets 1, the root 2, B 3. With global Z 5 on A, the root gets 1, B 2 and A 3.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    // The loops below split the children at the first one that is not below zero, so they must be
    // in order of local Z.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    const ssize_t count = children.size();
    ssize_t i = 0;
    // Children below zero are drawn before their parent, the others after it.
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        visitTarget(child, false);
    }
    if (_nodeListenersMap.count(node)) _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (child) visitTarget(child, false);
    }

    // Inner calls only collect. Ranks can be given out once the whole tree has been seen.
    if (!isRootNode) return;
    // A higher global Z is drawn later whatever the tree says; within one, the walk order decides.
    std::vector<float> globalZOrders;
    globalZOrders.reserve(_globalZOrderNodeMap.size());
    for (const auto& entry : _globalZOrderNodeMap) globalZOrders.push_back(entry.first);
    std::sort(globalZOrders.begin(), globalZOrders.end());
    for (float globalZ : globalZOrders) {
        for (Node* ranked : _globalZOrderNodeMap[globalZ]) _nodePriorityMap[ranked] = ++_nodePriorityIndex;
    }
    _globalZOrderNodeMap.clear();
}

// --- Dispatching ---

void EventDispatcher::dispatchEvent(Event* event) {
    // While the dispatcher is disabled, events are dropped, not kept for later.
    if (!_isEnabled) return;
    updateDirtyFlagForSceneGraph();
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID listenerID = __getListenerID(event);
    sortEventListeners(listenerID);
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners) {
        auto onEvent = [event](EventListener* listener) -> bool {
            // Set anew for each listener; for one with fixed priority this is null.
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->getOnEvent()(event);
            return event->isStopped();
        };
        // Mouse events go camera by camera like touches, because they too concern what is visible
        // at a point. The other kinds are walked without regard to cameras.
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(listeners, onEvent);
        } else {
            dispatchEventToListeners(listeners, onEvent);
        }
    }
    // Runs while the guard still counts this dispatch, so listeners removed during the clean-up
    // are deferred and released by its last step.
    updateListeners(event);
}

// Calls eligible listeners in the three groups until a callback returns true. The index for the
// fixed list is shared by the first and last loop: with priorities -2, -1 and 3 it stops at 2, the
// scene-graph listeners follow, and the last loop goes on with slot 2.
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // Indexes, not iterators: a callback may re-sort these vectors through a nested dispatch, but nothing
    // changes their length until the outermost dispatch ends.
    ssize_t i = 0;
    if (fixed) {
        for (; i < listeners->getGt0Index(); ++i) {
            EventListener* listener = fixed->at(static_cast<size_t>(i));
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }
    if (sceneGraph) {
        for (size_t j = 0; j < sceneGraph->size(); ++j) {
            EventListener* listener = (*sceneGraph)[j];
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }
    if (fixed) {
        const ssize_t size = static_cast<ssize_t>(fixed->size());
        for (; i < size; ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }
}

// Differs from dispatchEventToListeners() in the middle group, which is walked once for each
// visible camera, topmost first. A listener whose node matches two cameras is called in both
// passes unless the walk stops earlier. Without a running scene only the fixed groups are called.
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const std::function<bool(EventListener*)>& onEvent) {
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    ssize_t i = 0;
    if (fixed) {
        for (; i < listeners->getGt0Index(); ++i) {
            EventListener* listener = fixed->at(static_cast<size_t>(i));
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }

    Node* scene = runningScene();
    if (scene && sceneGraph) {
        // A snapshot: callbacks may destroy nodes, which unlinks their listeners from them.
        std::vector<EventListener*> candidates;
        candidates.reserve(sceneGraph->size());
        for (EventListener* listener : *sceneGraph) {
            if (isEligible(listener)) candidates.push_back(listener);
        }
        bool stopped = false;
        for (const CameraPass& camera : camerasTopFirst(scene)) {
            setVisitingCamera(&camera);
            for (EventListener* listener : candidates) {
                Node* node = listener->getAssociatedNode();
                // The node is read again in each pass, so a listener unlinked by an earlier
                // callback is skipped here. The pointer itself is still valid, since releases wait
                // until the dispatch ends.
                if (!node || (node->getCameraMask() & camera.flag) == 0) continue;
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
            if (stopped) break;
        }
        // Reset before either way on, so the fixed listeners that follow are called without a
        // visiting camera.
        setVisitingCamera(nullptr);
        if (stopped) return;
    }

    if (fixed) {
        const ssize_t size = static_cast<ssize_t>(fixed->size());
        for (; i < size; ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isEligible(listener) && onEvent(listener)) return;
        }
    }
}

// Offers each touch separately to the one-by-one listeners, then passes the touches nobody
// swallowed as one list to the all-at-once listeners. Both lists are sorted before the first
// callback runs.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (!oneByOneListeners && !allAtOnceListeners) return;

    // Swallowed touches are taken out of the list the all-at-once listeners get.
    const bool needsMutableSet = oneByOneListeners && allAtOnceListeners;
    const std::vector<Touch*>& originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches(originalTouches);

    if (oneByOneListeners) {
        // Points at the copy's entry for the touch in hand. For touches T1, T2, T3 with T2
        // swallowed, it moves past T1, the erase leaves it on T3, and the all-at-once listeners
        // get T1 and T3.
        auto mutableTouchesIter = mutableTouches.begin();
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                // The camera passes use a snapshot, so an earlier callback may have removed this
                // listener since it was checked.
                if (!listener->isRegistered()) return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                const EventTouch::EventCode eventCode = event->getEventCode();
                auto& claimed = listener->_claimedTouches;
                // Returning true from onTouchBegan claims the touch. Later phases go only to
                // listeners that hold the claim, so one that declined, or was added midway, hears
                // nothing more of this touch.
                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // A listener removed by its own callback gets no claim, as no later phase
                        // would reach it to clear the entry.
                        if (isClaimed && listener->isRegistered()) claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    isClaimed = true;
                    switch (eventCode) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                            break;
                        case EventTouch::EventCode::ENDED:
                            if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                            break;
                        case EventTouch::EventCode::CANCELLED:
                            if (listener->onTouchCancelled) listener->onTouchCancelled(touch, event);
                            break;
                        case EventTouch::EventCode::BEGAN:
                            break;
                    }
                    // Looked up again: the callback may have changed the list.
                    if (eventCode != EventTouch::EventCode::MOVED && listener->isRegistered()) {
                        auto position = std::find(claimed.begin(), claimed.end(), touch);
                        if (position != claimed.end()) claimed.erase(position);
                    }
                }

                if (event->isStopped()) {
                    // The clean-up has to happen here because the method returns early for a
                    // stopped event. It may delete the list being walked, so true must follow at
                    // once: it ends the walk without another look at the list.
                    updateListeners(event);
                    return true;
                }
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    // Without all-at-once listeners the copy is never handed out, so nothing needs
                    // to be taken from it. The touch still stops at this listener.
                    if (needsMutableSet) {
                        mutableTouchesIter = mutableTouches.erase(mutableTouchesIter);
                        isSwallowed = true;
                    }
                    // Ends the walk for this touch only; the next touch starts again with the
                    // first listener.
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) return;
            if (!isSwallowed) ++mutableTouchesIter;
        }
    }

    // If each touch was swallowed, the all-at-once listeners are not called at all, rather than
    // with an empty list.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) return false;
            event->setCurrentTarget(listener->getAssociatedNode());
            const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
            switch (event->getEventCode()) {
                case EventTouch::EventCode::BEGAN:
                    callback = &listener->onTouchesBegan;
                    break;
                case EventTouch::EventCode::MOVED:
                    callback = &listener->onTouchesMoved;
                    break;
                case EventTouch::EventCode::ENDED:
                    callback = &listener->onTouchesEnded;
                    break;
                case EventTouch::EventCode::CANCELLED:
                    callback = &listener->onTouchesCancelled;
                    break;
            }
            // A phase for which the listener has no callback is passed over, and the walk goes on.
            if (callback && *callback) (*callback)(mutableTouches, event);
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) return;
    }

    updateListeners(event);
}

// --- Clean-up after the outermost dispatch ---

void EventDispatcher::updateListeners(Event* event) {
    // An outer dispatch still walks the lists at this depth. The outermost call, where the count
    // is 1, does the work for the nested ones too.
    if (_inDispatch > 1) return;

    std::vector<EventListener*> dropped;
    auto closeHoles = [this, &dropped](const EventListener::ListenerID& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (!listeners) return;
        // The entries dropped here are released near the end, when lists and maps are settled.
        listeners->dropUnregistered(dropped);
        if (listeners->getSceneGraphPriorityListeners() &&
            listeners->getSceneGraphPriorityListeners()->empty()) {
            listeners->clearSceneGraphListeners();
        }
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty()) {
            listeners->clearFixedListeners();
        }
    };

    if (event->getType() == Event::Type::TOUCH) {
        closeHoles(EventListenerTouchOneByOne::LISTENER_ID);
        closeHoles(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        closeHoles(__getListenerID(event));
    }

    // Looks through all ids, since callbacks may also have removed listeners of other kinds. A
    // vector made of holes alone counts as empty and goes too.
    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        if (!entry->second->empty()) {
            ++entry;
            continue;
        }
        _priorityDirtyFlagMap.erase(entry->first);
        delete entry->second;
        entry = _listenerMap.erase(entry);
    }

    if (!_toAddedListeners.empty()) {
        // The references taken when they were queued carry over.
        std::vector<EventListener*> pending;
        // The queue is swapped out so that it is empty again before its listeners are filed.
        // Entries cleared by a removal in the meantime are null and are skipped.
        pending.swap(_toAddedListeners);
        _toAddedListeners.reserve(50);
        for (EventListener* listener : pending) {
            if (listener) forceAddEventListener(listener);
        }
    }

    // Releases come last because they can destroy objects that remove further listeners. The
    // dispatch still counts as running, so those join the removed list, which the next line
    // empties.
    for (EventListener* listener : dropped) listener->release();
    if (!_toRemovedListeners.empty()) cleanToRemovedListeners();
}

// Releasing may destroy nodes whose listeners then join the list: it is emptied until it stays empty.
void EventDispatcher::cleanToRemovedListeners() {
    while (!_toRemovedListeners.empty()) {
        std::deque<EventListener*> released;
        // Swapped into a local queue, because a release may append to the member while this loop
        // is iterating.
        released.swap(_toRemovedListeners);
        for (EventListener* listener : released) listener->release();
    }
}

NS_CC_END
