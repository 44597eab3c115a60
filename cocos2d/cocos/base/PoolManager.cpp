/*
 * Builds the manager on first use together with its default pool, and takes both down again on
 * request.
 */
#include "base/PoolManager.h"

#include <new>

#include "base/AutoreleasePool.h"

NS_CC_BEGIN

namespace {
constexpr size_t kInitialStackRoom = 10;
constexpr const char* kDefaultPoolName = "cocos2d autorelease pool";
}  // namespace

PoolManager* PoolManager::s_singleInstance = nullptr;

PoolManager* PoolManager::getInstance() {
    if (s_singleInstance) return s_singleInstance;
    // Stored before the default pool is made: the pool's constructor asks for the manager again.
    s_singleInstance = new (std::nothrow) PoolManager();
    if (!s_singleInstance) return nullptr;
    // The result is not stored here because the pool enters itself on the stack through push.
    new AutoreleasePool(kDefaultPoolName);
    return s_singleInstance;
}

void PoolManager::destroyInstance() {
    if (!s_singleInstance) return;
    while (!s_singleInstance->_releasePoolStack.empty()) {
        // The pool's destructor pops it from the stack, which is what moves this loop forward.
        delete s_singleInstance->_releasePoolStack.back();
    }
    delete s_singleInstance;
    s_singleInstance = nullptr;
}

PoolManager::PoolManager() {
    _releasePoolStack.reserve(kInitialStackRoom);
}

PoolManager::~PoolManager() = default;

AutoreleasePool* PoolManager::getCurrentPool() const {
    // Needs a non-empty stack; the default pool made in getInstance provides that.
    return _releasePoolStack.back();
}

void PoolManager::push(AutoreleasePool* pool) {
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop() {
    _releasePoolStack.pop_back();
}

NS_CC_END
