#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Console;

// printf-style line to standard output and to the director's console. A message is cut at 16380
// characters; a newline is added.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The director's console, which hears every logged line; null (the default) while no director
// exists. The director sets it when it makes its console and clears it before releasing it; a line
// being handed over on another thread holds its own reference until it is done.
void setLogConsole(Console* console);

NS_CC_END
