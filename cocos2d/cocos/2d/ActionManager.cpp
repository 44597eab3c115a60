/*
 * Keeps a hash table from node to the list of actions running on it, and advances those actions by
 * the frame time. Adding an action creates the node's element on demand and starts the action;
 * update then steps it until it reports done, stops it and removes it. Actions may add or remove
 * actions while being stepped, so removal and update share state: the current element, the current
 * action, the loop index and two salvaged flags. Through these, whatever is still in use is marked
 * during the step and freed by update afterwards.
 */
#include "2d/ActionManager.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include <uthash.h>

#include "2d/Action.h"
#include "2d/Node.h"

NS_CC_BEGIN

// The actions of one target; the vector holds one reference on each action.
struct _hashElement {
    // Created by addAction on first use, so readers check for null.
    std::vector<Action*>* actions = nullptr;
    // Table key, retained for as long as the element exists.
    Node* target = nullptr;
    // Position of update's loop in the list; removals shift it.
    int actionIndex = 0;
    Action* currentAction = nullptr;
    // Set when the action being stepped was removed and holds one extra reference, which update
    // gives back after the step.
    bool currentActionSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {

// Linear search by pointer; -1 means the action is not in the list.
int indexOf(const std::vector<Action*>& actions, const Action* action) {
    auto it = std::find(actions.begin(), actions.end(), action);
    return it == actions.end() ? -1 : static_cast<int>(it - actions.begin());
}

}  // namespace

ActionManager::~ActionManager() {
    for (_hashElement* element = _targets; element;) {
        _hashElement* next = static_cast<_hashElement*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void ActionManager::deleteHashElement(_hashElement* element) {
    std::vector<Action*>* actions = element->actions;
    Node* target = element->target;
    // Unlinked before anything is released, so a lookup made from a destructor no longer finds
    // this element.
    HASH_DEL(_targets, element);
    delete element;
    if (actions) {
        for (Action* action : *actions) action->release();
        delete actions;
    }
    // Last: the element may hold the target's final reference.
    target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    _hashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element) {
        element = new (std::nothrow) _hashElement();
        if (!element) exit(-1);
        // Applies only to a new element; a node already in the table keeps its current pause
        // state.
        element->paused = paused;
        target->retain();
        element->target = target;
        HASH_ADD_PTR(_targets, target, element);
    }
    if (!element->actions) {
        element->actions = new std::vector<Action*>();
        element->actions->reserve(4);
    }
    element->actions->push_back(action);
    action->retain();
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    _hashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element) return;
    if (element->actions) {
        auto& actions = *element->actions;
        // The flag keeps this to one extra retain per step, matching the single release in update.
        if (element->currentAction && !element->currentActionSalvaged &&
            indexOf(actions, element->currentAction) >= 0) {
            element->currentAction->retain();
            element->currentActionSalvaged = true;
        }
        // Move the list out first: a released action may reach back into the manager.
        std::vector<Action*> removed;
        removed.swap(actions);
        for (Action* action : removed) action->release();
    }
    // The element being updated is only marked, because update still reads its list and its next
    // link.
    if (element == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void ActionManager::removeAllActions() {
    // A target that goes may take others along with their elements: the first one left is taken each time.
    while (_targets != nullptr && _targets != _currentTarget) removeAllActionsFromTarget(_targets->target);
}

void ActionManager::removeActionAtIndex(int index, _hashElement* element) {
    auto& actions = *element->actions;
    Action* action = actions[index];
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // Kept alive until its step returns.
        action->retain();
        element->currentActionSalvaged = true;
    }
    actions.erase(actions.begin() + index);
    action->release();
    // Keeps update from skipping an action. With A, B, C and index 1, removing B gives index 0;
    // the loop's increment returns to 1, where C now sits.
    if (element->actionIndex >= index) element->actionIndex--;

    if (!actions.empty()) return;
    if (element == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // A finished action has already been stopped when update calls this, so the lookup relies on
    // the original target.
    Node* target = action->getOriginalTarget();
    _hashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element || !element->actions) return;
    int index = indexOf(*element->actions, action);
    if (index >= 0) removeActionAtIndex(index, element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    _hashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element || !element->actions) return;
    auto& actions = *element->actions;
    for (size_t i = 0; i < actions.size(); ++i) {
        Action* action = actions[i];
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(static_cast<int>(i), element);
            // Only the first match goes. Leaving at once also matters because the removal may have
            // deleted the element and its list.
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element || !element->actions) return nullptr;
    for (Action* action : *element->actions) {
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

void ActionManager::pauseTarget(Node* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    // Time spent paused is not made up: update skips the steps and later passes only that frame's
    // dt.
    if (element) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (element) element->paused = false;
}

void ActionManager::update(float dt) {
    for (_hashElement* element = _targets; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused && element->actions) {
            // The size is read anew on each turn since a step can change the list.
            for (element->actionIndex = 0; element->actionIndex < static_cast<int>(element->actions->size());
                 element->actionIndex++) {
                Action* action = (*element->actions)[element->actionIndex];
                element->currentAction = action;
                if (!action) continue;
                element->currentActionSalvaged = false;
                action->step(dt);
                if (element->currentActionSalvaged) {
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    // Cleared first, so that removeAction takes no extra reference that nobody
                    // would release.
                    element->currentAction = nullptr;
                    removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }
        // Read after the steps, which may have changed the table, and before the current element
        // can be deleted.
        element = static_cast<_hashElement*>(element->hh.next);
        // A step may remove every action and then add one; the refilled list keeps the element
        // alive.
        bool empty = !_currentTarget->actions || _currentTarget->actions->empty();
        if (_currentTargetSalvaged && empty) {
            deleteHashElement(_currentTarget);
        } else if (_currentTarget->target->getReferenceCount() == 1) {
            // Nobody else holds the target any more: drop it together with its actions.
            deleteHashElement(_currentTarget);
        }
    }
    // Outside a pass no element is current, so removals delete emptied elements immediately.
    _currentTarget = nullptr;
}

NS_CC_END
