/*
 * Wraps the ccArray functions in a reference-counted object that can be cloned and visited. The
 * factories allocate, run init and autorelease the result, or delete it when init fails. The
 * storage in data exists only after a successful init, and the other methods use data without
 * checking it, so an array made directly with new must be initialised first.
 */
#include "base/__Array.h"

#include <algorithm>
#include <new>

#include "base/DataVisitor.h"
#include "base/Macros.h"

NS_CC_BEGIN

__Array::~__Array() {
    ccArrayFree(data);
}

__Array* __Array::create() {
    auto* result = new (std::nothrow) __Array();
    if (result && result->init()) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

__Array* __Array::createWithCapacity(ssize_t capacity) {
    auto* result = new (std::nothrow) __Array();
    if (result && result->initWithCapacity(capacity)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

bool __Array::init() {
    return initWithCapacity(7);
}

bool __Array::initWithCapacity(ssize_t capacity) {
    // Frees storage left by an earlier init, so calling init again starts an empty array instead
    // of leaking the old one.
    ccArrayFree(data);
    data = ccArrayNew(capacity);
    return data != nullptr;
}

void __Array::addObject(Ref* object) {
    ccArrayAppendObjectWithResize(data, object);
}

void __Array::addObjectsFromArray(__Array* other) {
    ccArrayAppendArrayWithResize(data, other->data);
}

void __Array::removeObject(Ref* object, bool releaseObj) {
    ccArrayRemoveObject(data, object, releaseObj);
}

void __Array::removeLastObject(bool releaseObj) {
    CCASSERT(data->num > 0, "no objects added");
    // Where the assertion is compiled out, this keeps num - 1 from becoming index -1.
    if (data->num == 0) return;
    ccArrayRemoveObjectAtIndex(data, data->num - 1, releaseObj);
}

void __Array::removeAllObjects() {
    ccArrayRemoveAllObjects(data);
}

void __Array::acceptVisitor(DataVisitor& visitor) {
    visitor.visit(this);
}

__Array* __Array::clone() const {
    // A capacity of 0 would mean 7, so an empty array asks for 1.
    __Array* result = createWithCapacity(std::max<ssize_t>(count(), 1));
    for (ssize_t i = 0; i < count(); ++i) {
        Ref* item = data->arr[i];
        if (!item) break;
        auto* clonable = dynamic_cast<Clonable*>(item);
        if (!clonable) continue;
        if (auto* copy = dynamic_cast<Ref*>(clonable->clone())) result->addObject(copy);
    }
    return result;
}

NS_CC_END
