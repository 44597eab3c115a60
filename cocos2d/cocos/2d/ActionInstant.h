#pragma once

#include <functional>

#include "2d/Action.h"

NS_CC_BEGIN

// An action that does all its work in one step and is done at once.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return true; }
    void step(float dt) override;
    void update(float t) override { CC_UNUSED_PARAM(t); }
};

class Show : public ActionInstant {
public:
    static Show* create();

    void update(float t) override;
    ActionInstant* reverse() const override;
    Show* clone() const override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();

    void update(float t) override;
    ActionInstant* reverse() const override;
    Hide* clone() const override;

protected:
    Hide() = default;
};

// Calls back into the game: a member function of a retained target, or a function object.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    static CallFunc* create(Ref* target, SEL_CallFunc selector);

    virtual void execute();

    Ref* getTargetCallback() { return _selectorTarget; }
    // Retains the new target and releases the previous one.
    bool initWithTarget(Ref* target);

    void update(float t) override;
    CallFunc* reverse() const override;
    CallFunc* clone() const override;

protected:
    CallFunc() = default;
    virtual ~CallFunc();

    bool initWithFunction(const std::function<void()>& func);

    Ref* _selectorTarget = nullptr;
    SEL_CallFunc _callFunc = nullptr;
    std::function<void()> _function;
};

// Calls back with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);

    void execute() override;
    CallFuncN* clone() const override;

protected:
    CallFuncN() = default;

    bool initWithFunction(const std::function<void(Node*)>& func);

    SEL_CallFuncN _callFuncN = nullptr;
    std::function<void(Node*)> _functionN;
};

// Calls back with the node the action runs on and an untouched data pointer.
class __CCCallFuncND : public CallFunc {
public:
    static __CCCallFuncND* create(Ref* target, SEL_CallFuncND selector, void* d);

    void execute() override;
    __CCCallFuncND* clone() const override;

protected:
    __CCCallFuncND() = default;

    SEL_CallFuncND _callFuncND = nullptr;
    // Not owned.
    void* _data = nullptr;
};

// Calls back with a retained object.
class __CCCallFuncO : public CallFunc {
public:
    static __CCCallFuncO* create(Ref* target, SEL_CallFuncO selector, Ref* object);

    void execute() override;
    __CCCallFuncO* clone() const override;

    Ref* getObject() const { return _object; }
    void setObject(Ref* obj);

protected:
    __CCCallFuncO() = default;
    virtual ~__CCCallFuncO();

    Ref* _object = nullptr;
    SEL_CallFuncO _callFuncO = nullptr;
};

NS_CC_END
