#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

NS_CC_BEGIN

Ref::Ref() : _referenceCount(1) {
    // Wraps modulo 2^32, as the counter is plain unsigned.
    static std::atomic<unsigned int> uObjectCount{0};
    _ID = uObjectCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

// No script engine can be installed in this system, so there is no script twin to drop.
Ref::~Ref() = default;

void Ref::retain() {
    _referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    if (_referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    delete this;
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

unsigned int Ref::getReferenceCount() const {
    return _referenceCount.load(std::memory_order_relaxed);
}

NS_CC_END
