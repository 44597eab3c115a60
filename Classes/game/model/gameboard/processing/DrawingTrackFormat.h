#pragma once

#include <cmath>
#include <cstdint>

// Byte-level constants of the drawing and guess tracks. Other clients read and write these
// bytes, so none of them may change.
namespace DrawingTrackFormat {

// Header byte: command code in the high nibble, time code in the low nibble.
constexpr int kCodeShift = 4;
constexpr int kTimeCodeMask = 0x0F;

constexpr int kTimeU8 = 0;
constexpr int kTimeU16 = 1;
constexpr int kTimeU24 = 2;
constexpr int kTimeNone = 3;

// A tick is 16 ms of recorded time.
constexpr uint32_t kMillisecondsPerTick = 16;
// The drawing recorder never writes a pause longer than this many ticks.
constexpr uint32_t kMaxRecordedDelta = 62;
constexpr uint32_t kMaxU24 = 0xFFFFFF;

// Drawing-track command codes.
enum Code : uint32_t {
    WORD = 0,
    DRAWING_SIZE = 1,
    PEN_SIZE = 2,
    PEN_COLOR = 3,
    PEN_DOWN = 4,
    PEN_UP = 5,
    MOVE_4 = 6,
    MOVE_8 = 7,
    MOVE_16 = 8,
    ERASER_ON = 9,
    PEN_ON = 10,
    VERSION = 11,
    TRASH = 12,
    WORD_DIFFICULTY = 13,
    TOOL = 14,
    CANVAS_COLOR = 15,
};

constexpr uint32_t kNoPendingCode = 2048;
// Format version the recorder writes; from version 2 the word block carries the category.
constexpr int kRecorderVersion = 2;
constexpr int kWordBlockSubVersion = 1;
// Trailer of a sub-version 1 word block: a marker, the word again, a second marker and the
// first word value with 3 written as 2.
constexpr unsigned char kWordTrailerStart = 0x03;
constexpr unsigned char kWordTrailerMark = 0xD3;
constexpr int kMaxCategoryBytes = 255;

// Move deltas the compact forms carry. The 4-bit field could hold -8 and -7 and the 8-bit one
// -128 and -127, but other clients write those in the next wider form, so this one does too.
constexpr int kMove4Min = -6;
constexpr int kMove4Max = 7;
constexpr int kMove8Min = -126;
constexpr int kMove8Max = 127;

// Recorded pen-size classes, independent of the screen that drew them.
constexpr uint32_t kSizeClass0 = 40;
constexpr uint32_t kSizeClass1 = 1024;
constexpr uint32_t kSizeClass2 = 2048;
constexpr uint32_t kSizeClass3 = 3072;

// Float to integer conversions that truncate toward zero like a plain cast, but give a defined
// result (clamped, NaN as 0) where the cast would not.
inline int truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(value);
}

inline uint32_t truncateToUnsigned(float value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// Adds dt seconds to a clock of whole ticks and the milliseconds below one tick.
inline void advanceClock(float dt, uint32_t& ticks, uint32_t& milliseconds) {
    uint32_t total = truncateToUnsigned(dt * 1000.0f + static_cast<float>(milliseconds));
    if (total >= kMillisecondsPerTick) {
        milliseconds = total % kMillisecondsPerTick;
        ticks += total / kMillisecondsPerTick;
    } else {
        milliseconds = total;
    }
}

}  // namespace DrawingTrackFormat
