#include "base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

NS_CC_BEGIN

namespace {

constexpr size_t kLogBufferSize = 16384;
// Room is kept for the newline and the terminator.
constexpr size_t kLogFormatLimit = kLogBufferSize - 3;

void vlog(const char* format, va_list args) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kLogBufferSize]);
    if (!buffer) return;
    int written = vsnprintf(buffer.get(), kLogFormatLimit, format, args);
    if (written < 0) return;
    size_t length = std::min<size_t>(static_cast<size_t>(written), kLogFormatLimit - 1);
    buffer[length] = '\n';
    buffer[length + 1] = '\0';
    fputs(buffer.get(), stdout);
    fflush(stdout);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void CCLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

NS_CC_END
