/*
 * Small engine helpers for reading decimals from text, telling the time, rounding sizes up and
 * naming the version. The clock goes through one shared function object, which tests can replace.
 */
#include "base/Utils.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <utility>

NS_CC_BEGIN

namespace utils {

namespace {
constexpr size_t kAtofBufferSize = 256;
// The point and seven digits are kept.
constexpr size_t kAtofKeptAfterPoint = 8;

std::function<int64_t()>& timeSource() {
    static std::function<int64_t()> source;
    return source;
}
}  // namespace

double atof(const char* text) {
    if (!text) return 0.0;
    char buffer[kAtofBufferSize];
    strncpy(buffer, text, kAtofBufferSize - 1);
    // strncpy adds no terminator when the text fills the buffer.
    buffer[kAtofBufferSize - 1] = '\0';
    const char* point = strchr(buffer, '.');
    if (point) {
        // For "3.14159265358" the point is at 1, so cut is 9 and "3.1415926" remains.
        size_t cut = static_cast<size_t>(point - buffer) + kAtofKeptAfterPoint;
        if (cut < kAtofBufferSize) buffer[cut] = '\0';
    }
    return ::atof(buffer);
}

void setTimeSourceForTesting(std::function<int64_t()> source) { timeSource() = std::move(source); }

int64_t getTimeInMilliseconds() {
    if (timeSource()) return timeSource()();
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

}  // namespace utils

int ccNextPOT(int x) {
    // Unsigned arithmetic: 0 wraps to all bits set and back to 0 instead of overflowing.
    unsigned int v = static_cast<unsigned int>(x) - 1u;
    // The shifts copy the highest set bit into every lower one: 100 starts as 99, becomes 127 and
    // returns 128.
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

const char* cocos2dVersion() {
    return "cocos2d engine 1.0";
}

NS_CC_END
