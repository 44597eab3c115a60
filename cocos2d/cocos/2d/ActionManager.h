#pragma once

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Action;
class Node;
struct _hashElement;

// Holds the running actions of every target node and steps them once per frame. Actions removed
// while the pass runs (also by themselves) stay alive until their step returns and are not stepped
// again; a target's entry keeps the target alive while it has actions.
class ActionManager : public Ref {
public:
    ActionManager() = default;
    virtual ~ActionManager();

    // Starts the action on the target at once; an action must not be added twice.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    // Every action of every target; a target held only by its actions goes.
    void removeAllActions();
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    void removeActionAtIndex(int index, _hashElement* element);
    void deleteHashElement(_hashElement* element);

    _hashElement* _targets = nullptr;
    _hashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

NS_CC_END
