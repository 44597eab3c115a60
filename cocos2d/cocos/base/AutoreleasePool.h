#pragma once

#include <string>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Ref;

// Holds one reference per addObject and gives them all back in clear(). Making a pool pushes it
// onto the pool manager's stack; destroying it clears it and pops it.
class AutoreleasePool {
public:
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();
    CC_DISALLOW_COPY_AND_ASSIGN(AutoreleasePool);

    // No check for duplicates: an object added n times is released n times.
    void addObject(Ref* object);
    // Objects autoreleased while the clear runs (by destructors it sets off) wait for the next clear.
    void clear();

    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjectArray;
    std::string _name;
};

NS_CC_END
