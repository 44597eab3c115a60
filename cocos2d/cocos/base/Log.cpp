#include "base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

#include "base/Console.h"

NS_CC_BEGIN

namespace {

constexpr size_t kLogBufferSize = 16384;
// Room is kept for the newline and the terminator: at most 16380 characters of text.
constexpr size_t kLogFormatLimit = kLogBufferSize - 3;

// Logging happens on worker threads too, while the main thread may be tearing the director down:
// a line on its way holds a reference, so the director's release never frees the console under it.
std::mutex s_consoleMutex;
Console* s_console = nullptr;

Console* retainLogConsole() {
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    if (s_console) s_console->retain();
    return s_console;
}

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
    Console* console = retainLogConsole();
    if (!console) return;
    console->log(buffer.get());
    // The last reference may be this one when the director let go meanwhile.
    console->release();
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
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    s_console = console;
}

NS_CC_END
