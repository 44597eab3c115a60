#pragma once

#include <string>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Node;

// Something done to a node over time: started on a target, stepped once per frame with the frame
// time by the action manager, and removed when done.
class Action : public Ref, public Clonable {
public:
    static const int INVALID_TAG = -1;

    virtual ~Action() = default;
    virtual std::string description() const;
    Action* clone() const override { return nullptr; }
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // dt is the time of the frame, in seconds.
    virtual void step(float dt);
    // t runs from 0 to 1 over the action's course (easings may leave that range in between).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;

    // The node the action was started on; not retained.
    Node* _originalTarget = nullptr;
    // The node the action drives now; null once stopped; not retained.
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

NS_CC_END
