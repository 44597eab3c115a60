#include "base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "base/Console.h"

NS_CC_BEGIN

namespace {

constexpr size_t kLogBufferSize = 16384;
// Room is kept for the newline and the terminator: at most 16380 characters of text.
constexpr size_t kLogFormatLimit = kLogBufferSize - 3;

// Logging happens on worker threads too.
std::atomic<Console*> s_console{nullptr};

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
    if (Console* console = s_console.load()) console->log(buffer.get());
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

void setLogConsole(Console* console) {
    s_console.store(console);
}

NS_CC_END
