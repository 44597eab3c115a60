#pragma once

#include <cstdarg>

#include "2d/Action.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

NS_CC_BEGIN

// An action that runs over a duration: each step turns the elapsed time into t in [0, 1]. The
// step that starts it applies t = 0 without counting that frame's time.
class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }

    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

    // Durations below the float epsilon become the epsilon, so t never divides by zero.
    bool initWithDuration(float d);

protected:
    float _elapsed = 0.0f;
    bool _firstTick = true;
};

// Two actions one after the other; longer lists nest pairs to the left.
class Sequence : public ActionInterval {
public:
    static Sequence* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Sequence* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

protected:
    Sequence() = default;
    virtual ~Sequence();

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0.0f;
    int _last = -1;
};

// Two actions at the same time; the shorter one is padded with a delay.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Spawn* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Spawn* createWithVariableList(FiniteTimeAction* action1, va_list args);
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

protected:
    Spawn() = default;
    virtual ~Spawn();

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

// An action run a number of times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _innerAction; }

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    bool initWithAction(FiniteTimeAction* action, unsigned int times);

protected:
    Repeat() = default;
    virtual ~Repeat();

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

// An action restarted without end; it steps its child itself and so cannot sit inside another
// composite action.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _innerAction; }

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    bool initWithAction(ActionInterval* action);

protected:
    RepeatForever() = default;
    virtual ~RepeatForever();

    ActionInterval* _innerAction = nullptr;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);

    void update(float t) override { CC_UNUSED_PARAM(t); }
    DelayTime* reverse() const override;
    DelayTime* clone() const override;

protected:
    DelayTime() = default;
};

// Turns to an angle the shorter way round (the difference stays within [-180, 180]).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float dstAngle);

    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);

protected:
    RotateTo() = default;

    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);

protected:
    RotateBy() = default;

    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

// Moves by a delta. Moves running together on one node add up: whatever moved the node meanwhile
// stays in effect.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, const Vec3& deltaPosition);

protected:
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

// Moves to a position; the 2D form also takes z to 0.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

    bool initWithDuration(float duration, const Vec3& position);

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    static ScaleTo* create(float duration, float sx, float sy, float sz);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, float sx, float sy, float sz);

protected:
    ScaleTo() = default;

    float _startScaleX = 0.0f, _startScaleY = 0.0f, _startScaleZ = 0.0f;
    float _endScaleX = 0.0f, _endScaleY = 0.0f, _endScaleZ = 0.0f;
    float _deltaX = 0.0f, _deltaY = 0.0f, _deltaZ = 0.0f;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, uint8_t opacity);

protected:
    friend class FadeIn;
    friend class FadeOut;
    FadeTo() = default;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// A fade in whose reverse fades back out to the opacity it started from.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade this one reverses; its start opacity becomes this one's end.
    void setReverseAction(FadeTo* ac);

protected:
    FadeIn() = default;
    virtual ~FadeIn();

    FadeTo* _reverseAction = nullptr;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    void setReverseAction(FadeTo* ac);

protected:
    FadeOut() = default;
    virtual ~FadeOut();

    FadeTo* _reverseAction = nullptr;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);

    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

protected:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

// Runs an action on another node than the one it was started on.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);

    void setForcedTarget(Node* forcedTarget);
    Node* getForcedTarget() const { return _forcedTarget; }

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    bool initWithTarget(Node* target, FiniteTimeAction* action);

protected:
    TargetedAction() = default;
    virtual ~TargetedAction();

    FiniteTimeAction* _action = nullptr;
    Node* _forcedTarget = nullptr;
};

// The empty second half of a one-action sequence or spawn.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float t) override { CC_UNUSED_PARAM(t); }
    void step(float dt) override { CC_UNUSED_PARAM(dt); }

protected:
    ExtraAction() = default;
};

NS_CC_END
