/*
 * Actions that take effect in a single update: switching a node's visibility or calling back into
 * the game. A direct step goes to update with a progress of 1, and the callback types go on from
 * there to the virtual execute, which each of them overrides to pass different arguments. Callback
 * targets are retained for the life of the action, so a selector cannot outlive its object. Since
 * there is no course to run backwards, reversing a callback gives a copy, while Show and Hide turn
 * into each other.
 */
#include "2d/ActionInstant.h"

#include <new>

#include "2d/Node.h"

NS_CC_BEGIN

namespace {

// Passes a failed allocation through as null, so the factories need no check of their own.
template <class T>
T* autoreleased(T* action) {
    if (action) action->autorelease();
    return action;
}

}  // namespace

void ActionInstant::step(float dt) {
    CC_UNUSED_PARAM(dt);
    // The frame time is irrelevant; a container may also call update directly, without going
    // through step.
    update(1.0f);
}

// --- Show / Hide ---

Show* Show::create() {
    return autoreleased(new (std::nothrow) Show());
}

void Show::update(float t) {
    CC_UNUSED_PARAM(t);
    // The target is null before the start and after a stop, and then nothing happens.
    if (_target) _target->setVisible(true);
}

// Hides the node whatever its visibility was before Show ran; the earlier state is not recorded.
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Show* Show::clone() const {
    return create();
}

Hide* Hide::create() {
    return autoreleased(new (std::nothrow) Hide());
}

void Hide::update(float t) {
    CC_UNUSED_PARAM(t);
    if (_target) _target->setVisible(false);
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

Hide* Hide::clone() const {
    return create();
}

// --- CallFunc ---

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new (std::nothrow) CallFunc();
    if (action) action->initWithFunction(func);
    return autoreleased(action);
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* action = new (std::nothrow) CallFunc();
    if (!action) return nullptr;
    // The target is retained here, while the selector is only a member pointer and needs no
    // ownership.
    action->initWithTarget(target);
    action->_callFunc = selector;
    return autoreleased(action);
}

CallFunc::~CallFunc() {
    CC_SAFE_RELEASE(_selectorTarget);
}

bool CallFunc::initWithFunction(const std::function<void()>& func) {
    _function = func;
    return true;
}

bool CallFunc::initWithTarget(Ref* target) {
    // Retaining first keeps the object alive when the same target is set again and this action
    // holds its last reference.
    CC_SAFE_RETAIN(target);
    CC_SAFE_RELEASE(_selectorTarget);
    _selectorTarget = target;
    return true;
}

void CallFunc::update(float t) {
    CC_UNUSED_PARAM(t);
    execute();
}

void CallFunc::execute() {
    // A selector wins over a function object; the factories set one or the other.
    if (_callFunc) {
        (_selectorTarget->*_callFunc)();
    } else if (_function) {
        _function();
    }
}

CallFunc* CallFunc::reverse() const {
    // The virtual clone makes this serve the derived callbacks too: reversing a CallFuncN gives a
    // CallFuncN.
    return clone();
}

CallFunc* CallFunc::clone() const {
    auto* action = new (std::nothrow) CallFunc();
    if (!action) return nullptr;
    if (_selectorTarget) {
        // The copy takes its own reference on the same target, so either action may be destroyed
        // first.
        action->initWithTarget(_selectorTarget);
        action->_callFunc = _callFunc;
    } else if (_function) {
        action->initWithFunction(_function);
    }
    return autoreleased(action);
}

// --- CallFuncN ---

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* action = new (std::nothrow) CallFuncN();
    if (action) action->initWithFunction(func);
    return autoreleased(action);
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    auto* action = new (std::nothrow) CallFuncN();
    if (!action) return nullptr;
    action->initWithTarget(target);
    action->_callFuncN = selector;
    return autoreleased(action);
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func) {
    _functionN = func;
    return true;
}

// Reached from CallFunc::update. The node passed is the one the action was started on, or null if
// it is not running.
void CallFuncN::execute() {
    if (_callFuncN) {
        (_selectorTarget->*_callFuncN)(_target);
    } else if (_functionN) {
        _functionN(_target);
    }
}

CallFuncN* CallFuncN::clone() const {
    auto* action = new (std::nothrow) CallFuncN();
    if (!action) return nullptr;
    if (_selectorTarget) {
        action->initWithTarget(_selectorTarget);
        action->_callFuncN = _callFuncN;
    } else if (_functionN) {
        action->initWithFunction(_functionN);
    }
    return autoreleased(action);
}

// --- __CCCallFuncND ---

__CCCallFuncND* __CCCallFuncND::create(Ref* target, SEL_CallFuncND selector, void* d) {
    auto* action = new (std::nothrow) __CCCallFuncND();
    if (!action) return nullptr;
    action->initWithTarget(target);
    action->_callFuncND = selector;
    // The pointer is stored as it is and shared with clones, so whatever it points to must outlive
    // them.
    action->_data = d;
    return autoreleased(action);
}

void __CCCallFuncND::execute() {
    if (_callFuncND) (_selectorTarget->*_callFuncND)(_target, _data);
}

__CCCallFuncND* __CCCallFuncND::clone() const {
    // Without a target the copy has no selector either, so running it does nothing.
    if (!_selectorTarget) return autoreleased(new (std::nothrow) __CCCallFuncND());
    return create(_selectorTarget, _callFuncND, _data);
}

// --- __CCCallFuncO ---

__CCCallFuncO* __CCCallFuncO::create(Ref* target, SEL_CallFuncO selector, Ref* object) {
    auto* action = new (std::nothrow) __CCCallFuncO();
    if (!action) return nullptr;
    action->initWithTarget(target);
    action->_callFuncO = selector;
    action->setObject(object);
    return autoreleased(action);
}

__CCCallFuncO::~__CCCallFuncO() {
    CC_SAFE_RELEASE(_object);
}

void __CCCallFuncO::setObject(Ref* obj) {
    // Leaves the reference count untouched when the object is already held.
    if (obj == _object) return;
    CC_SAFE_RETAIN(obj);
    CC_SAFE_RELEASE(_object);
    _object = obj;
}

void __CCCallFuncO::execute() {
    if (_callFuncO) (_selectorTarget->*_callFuncO)(_object);
}

__CCCallFuncO* __CCCallFuncO::clone() const {
    if (!_selectorTarget) return autoreleased(new (std::nothrow) __CCCallFuncO());
    // The object is shared with the copy and retained by it, not duplicated.
    return create(_selectorTarget, _callFuncO, _object);
}

NS_CC_END
