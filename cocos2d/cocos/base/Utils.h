#pragma once

#include <cstdint>
#include <functional>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace utils {

// The C library's atof after cutting the text 8 characters past its first '.', so at most seven
// decimals count (and at most 255 characters are read). 0 for null.
double atof(const char* text);

// Wall-clock milliseconds since 1970.
int64_t getTimeInMilliseconds();
// Tests script the clock with this; an empty function goes back to the wall clock.
void setTimeSourceForTesting(std::function<int64_t()> source);

}  // namespace utils

// The smallest power of two that is x or more; 0 for 0.
int ccNextPOT(int x);

// The engine's version text, also stored in the configuration.
const char* cocos2dVersion();

NS_CC_END
