/*
 * Collects raw Ref pointers and releases them in the order they were added. Pools must be
 * destroyed in reverse order of creation, as pop() is not told which pool is leaving.
 */
#include "base/AutoreleasePool.h"

#include <utility>

#include "base/PoolManager.h"
#include "base/Ref.h"

NS_CC_BEGIN

namespace {
constexpr size_t kInitialPoolRoom = 150;
}

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjectArray.reserve(kInitialPoolRoom);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) {
    _managedObjectArray.push_back(object);
}

void AutoreleasePool::clear() {
    // Swapping first keeps the loop's vector unchanged when a release leads to another
    // addObject().
    std::vector<Ref*> releasings;
    releasings.swap(_managedObjectArray);
    for (Ref* object : releasings) object->release();
}

NS_CC_END
