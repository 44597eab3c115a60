#pragma once

#include <atomic>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Root of every engine object: an intrusive reference count, born at 1 and owned by the creator.
// The count and the id counter are atomic because objects are also made and released on the
// HTTP client's network thread.
class Ref {
public:
    void retain();
    // Deletes the object through its virtual destructor when the count reaches 0.
    void release();
    // Hands one reference to the current autorelease pool; the count is unchanged.
    Ref* autorelease();
    unsigned int getReferenceCount() const;

    virtual ~Ref();

protected:
    Ref();
    CC_DISALLOW_COPY_AND_ASSIGN(Ref);

    std::atomic<unsigned int> _referenceCount;

public:
    // Unique per object, counting from 1 in order of construction.
    unsigned int _ID;
    // Script binding state; no script engine is ever installed, so these stay cleared.
    int _luaID = 0;
    void* _scriptObject = nullptr;
    bool _rooted = false;
    unsigned int _scriptReserved = 0;
    bool _scriptOwned = false;
};

// Objects that can copy themselves; clone() returns a new autoreleased copy.
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

NS_CC_END
