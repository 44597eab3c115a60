/*
 * Maps the engine's check and log macros to log and assert, or to nothing, depending on NDEBUG.
 */
#pragma once

#include <cassert>

#include "base/Log.h"
#include "platform/PlatformMacros.h"

// Debug-only checks and logs, as the engine's debug builds have them.
#ifndef NDEBUG
#define CCASSERT(cond, msg)                                                     \
    do {                                                                        \
        if (!(cond)) {                                                          \
            cocos2d::log("Assert failed: %s (%s:%d)", msg, __FILE__, __LINE__); \
            assert(cond);                                                       \
        }                                                                       \
    } while (0)
// The ## drops the comma when only a format is given.
#define CCLOG(format, ...) cocos2d::log(format, ##__VA_ARGS__)
#else
// The condition is not evaluated here, so it must not contain work the program needs.
#define CCASSERT(cond, msg) \
    do {                    \
    } while (0)
#define CCLOG(...) \
    do {           \
    } while (0)
#endif
// Errors and warnings are logged in both kinds of build.
#define CCLOGERROR(format, ...) cocos2d::log(format, ##__VA_ARGS__)
#define CCLOGWARN(format, ...) cocos2d::log(format, ##__VA_ARGS__)
// Discards its arguments unevaluated in both kinds of build.
#define CCLOGINFO(...) \
    do {               \
    } while (0)
#define CC_ASSERT(cond) assert(cond)
