#pragma once

#include <sys/types.h>

#include "base/CArray.h"
#include "base/Ref.h"

NS_CC_BEGIN

class DataVisitor;

// A reference-counted array of objects over _ccArray; it holds one reference on each item.
class __Array : public Ref, public Clonable {
public:
    __Array() = default;
    ~__Array() override;

    // Room for 7 items.
    static __Array* create();
    // Room for capacity items (7 when 0).
    static __Array* createWithCapacity(ssize_t capacity);

    bool init();
    bool initWithCapacity(ssize_t capacity);

    ssize_t count() const { return data->num; }
    ssize_t capacity() const { return data->max; }
    Ref* getObjectAtIndex(ssize_t index) const { return data->arr[index]; }
    Ref* getLastObject() const { return data->num > 0 ? data->arr[data->num - 1] : nullptr; }
    ssize_t getIndexOfObject(Ref* object) const { return ccArrayGetIndexOfObject(data, object); }
    bool containsObject(Ref* object) const { return ccArrayContainsObject(data, object); }

    // Retains and appends, growing when full.
    void addObject(Ref* object);
    void addObjectsFromArray(__Array* other);
    // The first occurrence only.
    void removeObject(Ref* object, bool releaseObj = true);
    // The array must not be empty.
    void removeLastObject(bool releaseObj = true);
    // Releases every item, last first.
    void removeAllObjects();

    virtual void acceptVisitor(DataVisitor& visitor);
    // Clones the Clonable items (others are left out), stopping at a null item.
    __Array* clone() const override;

    _ccArray* data = nullptr;
};

NS_CC_END
