/*
 * Implements the array as free functions over a malloc'ed struct, with a separately allocated
 * block of pointers. Appending retains and removing normally releases, so the counts balance as
 * long as items pass through these functions. The plain append functions write without a capacity
 * check; the WithResize ones make room first.
 */
#include "base/CArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Ref.h"

NS_CC_BEGIN

namespace {
constexpr ssize_t kDefaultCapacity = 7;
}

_ccArray* ccArrayNew(ssize_t capacity) {
    // Zero has to be replaced because growth works by doubling, and a capacity of 0 would stay 0
    // and keep ccArrayEnsureExtraCapacity() looping.
    if (capacity == 0) capacity = kDefaultCapacity;
    auto* arr = static_cast<_ccArray*>(malloc(sizeof(_ccArray)));
    arr->num = 0;
    arr->arr = static_cast<Ref**>(calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    arr->max = capacity;
    return arr;
}

void ccArrayFree(_ccArray*& arr) {
    if (!arr) return;
    ccArrayRemoveAllObjects(arr);
    free(arr->arr);
    free(arr);
    arr = nullptr;
}

void ccArrayDoubleCapacity(_ccArray* arr) {
    arr->max *= 2;
    arr->arr = static_cast<Ref**>(realloc(arr->arr, static_cast<size_t>(arr->max) * sizeof(Ref*)));
}

// Doubles until the items fit: 7 items in 7 slots with 8 extra need 15, so the capacity goes to 14
// and then 28.
void ccArrayEnsureExtraCapacity(_ccArray* arr, ssize_t extra) {
    while (arr->max < arr->num + extra) ccArrayDoubleCapacity(arr);
}

ssize_t ccArrayGetIndexOfObject(_ccArray* arr, Ref* object) {
    for (ssize_t i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == object) return i;
    }
    return -1;
}

bool ccArrayContainsObject(_ccArray* arr, Ref* object) {
    return ccArrayGetIndexOfObject(arr, object) != -1;
}

void ccArrayAppendObject(_ccArray* arr, Ref* object) {
    object->retain();
    arr->arr[arr->num++] = object;
}

void ccArrayAppendObjectWithResize(_ccArray* arr, Ref* object) {
    ccArrayEnsureExtraCapacity(arr, 1);
    ccArrayAppendObject(arr, object);
}

// `plusArr` may be `arr` itself: the count is taken before the first append grows it.
void ccArrayAppendArray(_ccArray* arr, _ccArray* plusArr) {
    const ssize_t count = plusArr->num;
    for (ssize_t i = 0; i < count; ++i) ccArrayAppendObject(arr, plusArr->arr[i]);
}

// Appending an array to itself works here too, since growth replaces only the pointer block and
// the copy loop reads plusArr->arr afresh each turn.
void ccArrayAppendArrayWithResize(_ccArray* arr, _ccArray* plusArr) {
    ccArrayEnsureExtraCapacity(arr, plusArr->num);
    ccArrayAppendArray(arr, plusArr);
}

// The index must be in range, as nothing checks it. With releaseObj false the array's reference is
// not given up and becomes the caller's to release. Removing index 1 of 5 moves the 3 later items
// down.
void ccArrayRemoveObjectAtIndex(_ccArray* arr, ssize_t index, bool releaseObj) {
    if (releaseObj && arr->arr[index]) arr->arr[index]->release();
    arr->num--;
    ssize_t remaining = arr->num - index;
    if (remaining > 0) {
        memmove(&arr->arr[index], &arr->arr[index + 1], static_cast<size_t>(remaining) * sizeof(Ref*));
    }
}

void ccArrayRemoveObject(_ccArray* arr, Ref* object, bool releaseObj) {
    ssize_t index = ccArrayGetIndexOfObject(arr, object);
    if (index != -1) ccArrayRemoveObjectAtIndex(arr, index, releaseObj);
}

void ccArrayRemoveAllObjects(_ccArray* arr) {
    while (arr->num > 0) {
        // The count drops before the release, so a destructor that looks at the array no longer
        // finds the dying item.
        Ref* last = arr->arr[--arr->num];
        if (last) last->release();
    }
}

NS_CC_END
