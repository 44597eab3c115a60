#pragma once

#include <sys/types.h>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Ref;

// A C-style growable array of Ref pointers that holds one reference on each item.
struct _ccArray {
    ssize_t num;
    ssize_t max;
    Ref** arr;
};

// Capacity 0 means 7.
_ccArray* ccArrayNew(ssize_t capacity);
// Releases every item, frees the array and sets the pointer to null; null is allowed.
void ccArrayFree(_ccArray*& arr);
void ccArrayDoubleCapacity(_ccArray* arr);
void ccArrayEnsureExtraCapacity(_ccArray* arr, ssize_t extra);
// The first index holding the object, or -1.
ssize_t ccArrayGetIndexOfObject(_ccArray* arr, Ref* object);
bool ccArrayContainsObject(_ccArray* arr, Ref* object);
// Retains and appends; the caller guarantees room.
void ccArrayAppendObject(_ccArray* arr, Ref* object);
void ccArrayAppendObjectWithResize(_ccArray* arr, Ref* object);
void ccArrayAppendArray(_ccArray* arr, _ccArray* plusArr);
void ccArrayAppendArrayWithResize(_ccArray* arr, _ccArray* plusArr);
// Keeps the order of the following items.
void ccArrayRemoveObjectAtIndex(_ccArray* arr, ssize_t index, bool releaseObj = true);
void ccArrayRemoveObject(_ccArray* arr, Ref* object, bool releaseObj = true);
// Releases from the last item to the first.
void ccArrayRemoveAllObjects(_ccArray* arr);

NS_CC_END
