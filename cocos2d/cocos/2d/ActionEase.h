/*
 * Declares wrappers that keep an action's length but change its pace. ActionEase owns a reference
 * to the inner action and forwards start and stop to it; the derived types differ in the curve
 * their update applies and in the parameter they hold for it. The intermediate types store that
 * parameter or serve as the common return type of an In/Out pair. Objects come from the static
 * create functions, because the constructors are protected.
 */
#pragma once

#include "2d/ActionInterval.h"

NS_CC_BEGIN

// Wraps an interval action and reshapes its time: the inner action gets update(f(t)) for a fixed
// curve f; the wrapper keeps the inner action's duration.
class ActionEase : public ActionInterval {
public:
    virtual ActionInterval* getInnerAction() { return _inner; }

    // Null at this level, since the base cannot know which curve to rebuild; the types that have a
    // create function override both.
    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // Retains the action and takes over its duration; false for null, with nothing retained.
    bool initWithAction(ActionInterval* action);

protected:
    ActionEase() = default;
    virtual ~ActionEase();

    // Retained by initWithAction and released in the destructor.
    ActionInterval* _inner = nullptr;
};

// Holds the rate for a curve that a subclass applies.
class EaseRateAction : public ActionEase {
public:
    // Takes effect at the next update, because the curve reads the rate each time.
    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

    // Hides the one-argument version rather than overriding it, so a caller with the concrete type
    // has to give a rate.
    bool initWithAction(ActionInterval* action, float rate);

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);

    void update(float t) override;
    EaseOut* clone() const override;
    // Stays an EaseOut, with the reciprocal rate, unlike the eases below that switch to their
    // opposite class.
    EaseOut* reverse() const override;

protected:
    EaseOut() = default;
};

// Declares one ease without parameters: its factory, curve, clone and reverse.
#define CC_DECLARE_SIMPLE_EASE(CLASS)                 \
    class CLASS : public ActionEase {                 \
    public:                                           \
        static CLASS* create(ActionInterval* action); \
        void update(float t) override;                \
        CLASS* clone() const override;                \
        ActionEase* reverse() const override;         \
                                                      \
    protected:                                        \
        CLASS() = default;                            \
    }

// In and Out types are declared in pairs, and reverse returns ActionEase because it yields the
// other type of the pair.
CC_DECLARE_SIMPLE_EASE(EaseExponentialIn);
CC_DECLARE_SIMPLE_EASE(EaseExponentialOut);
CC_DECLARE_SIMPLE_EASE(EaseSineIn);
CC_DECLARE_SIMPLE_EASE(EaseSineOut);
CC_DECLARE_SIMPLE_EASE(EaseBackIn);
CC_DECLARE_SIMPLE_EASE(EaseBackOut);

class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

    bool initWithAction(ActionInterval* action, float period = 0.3f);

protected:
    EaseElastic() = default;

    // Passed to the elastic curve at each update and kept by both clone and reverse.
    float _period = 0.3f;
};

class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period);

    void update(float t) override;
    EaseElasticIn* clone() const override;
    EaseElastic* reverse() const override;

protected:
    EaseElasticIn() = default;
};

class EaseElasticOut : public EaseElastic {
public:
    // Uses a period of 0.3.
    static EaseElasticOut* create(ActionInterval* action);
    static EaseElasticOut* create(ActionInterval* action, float period);

    void update(float t) override;
    EaseElasticOut* clone() const override;
    EaseElastic* reverse() const override;

protected:
    EaseElasticOut() = default;
};

// Adds no state; it gives the two bounce types a shared return type for reverse.
class EaseBounce : public ActionEase {
protected:
    EaseBounce() = default;
};

class EaseBounceIn : public EaseBounce {
public:
    static EaseBounceIn* create(ActionInterval* action);

    void update(float t) override;
    EaseBounceIn* clone() const override;
    EaseBounce* reverse() const override;

protected:
    EaseBounceIn() = default;
};

class EaseBounceOut : public EaseBounce {
public:
    static EaseBounceOut* create(ActionInterval* action);

    void update(float t) override;
    EaseBounceOut* clone() const override;
    EaseBounce* reverse() const override;

protected:
    EaseBounceOut() = default;
};

#undef CC_DECLARE_SIMPLE_EASE

NS_CC_END
