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

const char* const kMouseListenerID = "__cc_mouse";
const char* const kFocusListenerID = "__cc_focus_event";
const char* const kControllerListenerID = "__cc_controller";

// Decrements the nesting depth on every way out of a dispatch.
class DispatchGuard {
public:
    explicit DispatchGuard(int& count) : _count(count) { ++_count; }
    ~DispatchGuard() { --_count; }

private:
    int& _count;
};

bool isEligible(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// --- The running scene and its cameras ---
// Scene-graph listeners are ranked by their node's place in the running scene and hear touches camera by
// camera; while no scene runs they stay unranked and silent.
Node* runningScene() {
    return Director::getInstance()->getRunningScene();
}

struct CameraPass {
    Camera* camera;
    unsigned short flag;
};

// The visible cameras of a scene, the one drawn last first.
std::vector<CameraPass> camerasTopFirst(Node* scene) {
    std::vector<CameraPass> passes;
    const std::vector<Camera*>& cameras = static_cast<Scene*>(scene)->getCameras();
    for (auto camera = cameras.rbegin(); camera != cameras.rend(); ++camera) {
        if ((*camera)->isVisible()) passes.push_back({*camera, (*camera)->getCameraFlag()});
    }
    return passes;
}

void setVisitingCamera(const CameraPass* pass) {
    Camera::setVisitingCamera(pass ? pass->camera : nullptr);
}

}  // namespace

// The id under which listeners of an event's kind are filed; touches use both touch ids instead.
static EventListener::ListenerID __getListenerID(Event* event) {
    switch (event->getType()) {
        case Event::Type::ACCELERATION:
            return "__cc_acceleration";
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
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

size_t EventDispatcher::EventListenerVector::size() const {
    size_t count = 0;
    if (_sceneGraphListeners) count += _sceneGraphListeners->size();
    if (_fixedListeners) count += _fixedListeners->size();
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) &&
           (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    auto*& target = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!target) {
        target = new std::vector<EventListener*>();
        target->reserve(100);
    }
    target->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners() {
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners() {
    delete _fixedListeners;
    _fixedListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clear() {
    clearSceneGraphListeners();
    clearFixedListeners();
}

// --- EventDispatcher ---

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(50);
    _toRemovedListeners.reserve(50);
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher() {
    // Without the internal ids the engine's own listeners go as well.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    CCASSERT(listener && node, "a scene-graph listener needs a listener and a node");
    if (!listener || !node || !listener->checkAvailable()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    CCASSERT(listener, "the listener must not be null");
    CCASSERT(fixedPriority != 0, "0 is the priority of scene-graph listeners");
    if (!listener || !listener->checkAvailable()) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    listener->retain();
}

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
    if (!node) return;
    associateNodeAndEventListener(node, listener);
    // A node that is not running resumes its listeners when it enters.
    if (node->isRunning()) resumeEventListenersForTarget(node);
}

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

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag) {
    DirtyFlag& entry = _priorityDirtyFlagMap[listenerID];
    entry = static_cast<DirtyFlag>(static_cast<int>(entry) | static_cast<int>(flag));
}

void EventDispatcher::setDirtyForNode(Node* node) {
    if (_nodeListenersMap.count(node)) _dirtyNodes.insert(node);
    for (Node* child : node->getChildren()) setDirtyForNode(child);
}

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

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) !=
        _toRemovedListeners.end()) {
        return;
    }

    bool isFound = false;
    auto removeFrom = [&](std::vector<EventListener*>* listeners) {
        if (!listeners) return;
        auto position = std::find(listeners->begin(), listeners->end(), listener);
        if (position == listeners->end()) return;
        isFound = true;
        // Kept alive while it is unlinked, whatever the releases below do.
        listener->retain();
        listener->setRegistered(false);
        unlinkFromNode(listener);
        if (_inDispatch == 0) {
            listeners->erase(position);
            listener->release();
        } else {
            _toRemovedListeners.push_back(listener);
        }
    };

    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        EventListenerVector* listeners = entry->second;
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (isFound) setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(entry->first);
            entry = _listenerMap.erase(entry);
            delete listeners;
        } else {
            ++entry;
        }
        if (isFound) break;
    }

    if (isFound) {
        listener->release();
        return;
    }
    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pending == _toAddedListeners.end()) return;
    _toAddedListeners.erase(pending);
    listener->setRegistered(false);
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        const std::vector<EventListener*> listeners = *found->second;
        for (EventListener* listener : listeners) removeEventListener(listener);
    }

    for (auto pending = _toAddedListeners.begin(); pending != _toAddedListeners.end();) {
        EventListener* listener = *pending;
        if (listener->getAssociatedNode() != target) {
            ++pending;
            continue;
        }
        listener->setAssociatedNode(nullptr);
        listener->setRegistered(false);
        pending = _toAddedListeners.erase(pending);
        listener->release();
    }

    if (!recursive) return;
    for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID) {
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second;
        auto removeAll = [this](std::vector<EventListener*>* vector) {
            if (!vector) return;
            for (auto position = vector->begin(); position != vector->end();) {
                EventListener* listener = *position;
                listener->setRegistered(false);
                unlinkFromNode(listener);
                // While dispatching, the unregistered listener stays in place for the clean-up after it.
                if (_inDispatch != 0) {
                    ++position;
                    continue;
                }
                position = vector->erase(position);
                listener->release();
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());
        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            _listenerMap.erase(listenerID);
            delete listeners;
        }
    }

    for (auto pending = _toAddedListeners.begin(); pending != _toAddedListeners.end();) {
        EventListener* listener = *pending;
        if (listener->getListenerID() != listenerID) {
            ++pending;
            continue;
        }
        listener->setRegistered(false);
        pending = _toAddedListeners.erase(pending);
        listener->release();
    }
}

void EventDispatcher::removeAllEventListeners() {
    bool cleanMap = true;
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

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) listener->setPaused(true);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(true);
    }
    if (!recursive) return;
    for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) listener->setPaused(false);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(false);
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
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* l1, const EventListener* l2) {
        return l1->getFixedPriority() < l2->getFixedPriority();
    });
    ssize_t below0 = 0;
    for (const EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0) break;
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

    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    std::stable_sort(sceneGraph->begin(), sceneGraph->end(), [this](EventListener* l1, EventListener* l2) {
        return _nodePriorityMap[l1->getAssociatedNode()] > _nodePriorityMap[l2->getAssociatedNode()];
    });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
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
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->getOnEvent()(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(listeners, onEvent);
        } else {
            dispatchEventToListeners(listeners, onEvent);
        }
    }
    updateListeners(event);
}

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
                if (!node || (node->getCameraMask() & camera.flag) == 0) continue;
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
            if (stopped) break;
        }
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
        auto mutableTouchesIter = mutableTouches.begin();
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered()) return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                const EventTouch::EventCode eventCode = event->getEventCode();
                auto& claimed = listener->_claimedTouches;
                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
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
                    updateListeners(event);
                    return true;
                }
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (needsMutableSet) {
                        mutableTouchesIter = mutableTouches.erase(mutableTouchesIter);
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) return;
            if (!isSwallowed) ++mutableTouchesIter;
        }
    }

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
    if (_inDispatch > 1) return;

    auto dropUnregistered = [this](const EventListener::ListenerID& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (!listeners) return;
        auto sweep = [this](std::vector<EventListener*>* vector) {
            if (!vector) return;
            for (auto position = vector->begin(); position != vector->end();) {
                EventListener* listener = *position;
                if (listener->isRegistered()) {
                    ++position;
                    continue;
                }
                position = vector->erase(position);
                auto pending = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                if (pending != _toRemovedListeners.end()) _toRemovedListeners.erase(pending);
                listener->release();
            }
        };
        sweep(listeners->getSceneGraphPriorityListeners());
        sweep(listeners->getFixedPriorityListeners());
        if (listeners->getSceneGraphPriorityListeners() &&
            listeners->getSceneGraphPriorityListeners()->empty()) {
            listeners->clearSceneGraphListeners();
        }
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty()) {
            listeners->clearFixedListeners();
        }
    };

    if (event->getType() == Event::Type::TOUCH) {
        dropUnregistered(EventListenerTouchOneByOne::LISTENER_ID);
        dropUnregistered(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        dropUnregistered(__getListenerID(event));
    }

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
        pending.swap(_toAddedListeners);
        for (EventListener* listener : pending) forceAddEventListener(listener);
        _toAddedListeners.reserve(50);
    }

    if (!_toRemovedListeners.empty()) cleanToRemovedListeners();
}

void EventDispatcher::cleanToRemovedListeners() {
    for (EventListener* listener : _toRemovedListeners) {
        EventListenerVector* listeners = getListeners(listener->getListenerID());
        if (!listeners) {
            listener->release();
            continue;
        }
        bool found = false;
        // Once from each order: a listener removed and registered again during the dispatch is in its
        // vector twice, and the second entry is the live one.
        auto eraseOnce = [&](std::vector<EventListener*>* vector) {
            if (!vector) return;
            auto position = std::find(vector->begin(), vector->end(), listener);
            if (position == vector->end()) return;
            found = true;
            vector->erase(position);
            listener->release();
        };
        std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
        std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
        eraseOnce(sceneGraph);
        eraseOnce(fixed);
        if (sceneGraph && sceneGraph->empty()) listeners->clearSceneGraphListeners();
        if (fixed && fixed->empty()) listeners->clearFixedListeners();
        if (!found) listener->release();
    }
    _toRemovedListeners.clear();
}

NS_CC_END
