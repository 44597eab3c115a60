#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// printf-style line to standard output (and the director's console); longer text is cut.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

NS_CC_END
