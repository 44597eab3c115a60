#pragma once

#include <random>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class RandomHelper {
public:
    // One process-wide engine, seeded once from /dev/urandom. Making it is thread-safe; drawing
    // numbers from it is not synchronised.
    static std::mt19937& getEngine();
};

NS_CC_END
