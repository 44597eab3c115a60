#pragma once

#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class AutoreleasePool;

// The stack of autorelease pools; the engine keeps exactly one, the default pool.
class PoolManager {
public:
    static PoolManager* getInstance();
    // Deletes every pool, top first (each is cleared on the way), then the manager.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();
    CC_DISALLOW_COPY_AND_ASSIGN(PoolManager);

    void push(AutoreleasePool* pool);
    void pop();

    static PoolManager* s_singleInstance;
    std::vector<AutoreleasePool*> _releasePoolStack;
};

NS_CC_END
