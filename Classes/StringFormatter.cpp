/*
 * Turns a count of seconds into short texts for display. The age and remaining-time functions
 * share amountOf, which picks the largest whole unit and the key of its singular or plural word,
 * and text, which looks that word up in the current language. The clock function works with digits
 * alone and needs no lookup. Nothing is stored between calls.
 */
#include "StringFormatter.h"

#include <cstdio>
#include <limits>

#include "LocalizationManager.h"

namespace {

struct UnitKeys {
    const char* second;
    const char* seconds;
    const char* minute;
    const char* minutes;
    const char* hour;
    const char* hours;
    const char* day;
    const char* days;
};

const UnitKeys kAgeKeys = {"time.second", "time.seconds", "time.minute", "time.minutes",
                           "time.hour",   "time.hours",   "time.day",    "time.days"};
const UnitKeys kRemainingKeys = {"weekly_challenge.time.sec",    "weekly_challenge.time.secs",
                                 "weekly_challenge.time.minute", "weekly_challenge.time.minutes",
                                 "weekly_challenge.time.hour",   "weekly_challenge.time.hours",
                                 "weekly_challenge.time.day",    "weekly_challenge.time.days"};

struct Amount {
    int32_t count;
    const char* key;
};

// n is at least 1.
Amount amountOf(int64_t n, const UnitKeys& keys) {
    // The tests run from the smallest unit up, so each relies on the ones before it. Division
    // drops the remainder, and the singular word holds until two full units: 119 gives 1 with the
    // minute key, 120 gives 2 with the minutes key.
    if (n <= 59) return {static_cast<int32_t>(n), n < 2 ? keys.second : keys.seconds};
    if (n <= 3599) return {static_cast<int32_t>(n / 60), n < 120 ? keys.minute : keys.minutes};
    if (n <= 86399) return {static_cast<int32_t>(n / 3600), n < 7200 ? keys.hour : keys.hours};
    return {static_cast<int32_t>(n / 86400), n < 172800 ? keys.day : keys.days};
}

// A copy: a missing key comes back as the key object itself.
std::string text(const char* key) {
    const std::string k = key;
    return LocalizationManager::GetInstance()->GetLanguageString(k);
}

std::string twoDigits(int32_t value) {
    // Room for the longest int32_t, eleven characters with its sign, and the terminator. The width
    // is a minimum: 5 gives "05", 100 gives "100".
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%02d", value);
    return digits;
}

}  // namespace

void StringFormatter::AgeToString(int64_t from, int64_t to, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return;
    const int64_t d = to - from;
    // Equal times, or a start later than the end, read as "now", so amountOf gets at least 1.
    if (d <= 0) {
        std::snprintf(buffer, size, "%s", text("time.now").c_str());
        return;
    }
    const Amount amount = amountOf(d, kAgeKeys);
    std::snprintf(buffer, size, "%d %s", amount.count, text(amount.key).c_str());
}

std::string StringFormatter::TimeToString(int32_t seconds) {
    if (seconds == 0 || seconds == std::numeric_limits<int32_t>::min()) return text("time.now");
    // Widened before the sign is turned. The sign then picks the words: -90 and 90 both count 1
    // minute, the first with the age key.
    const int64_t n = seconds < 0 ? -static_cast<int64_t>(seconds) : seconds;
    const Amount amount = amountOf(n, seconds < 0 ? kAgeKeys : kRemainingKeys);
    return std::to_string(amount.count) + " " + text(amount.key);
}

std::string StringFormatter::SecondsToClock(int32_t seconds, bool withHours, bool withMinutesAndSeconds,
                                            bool /*extra*/) {
    std::string clock;
    // Stays empty without hours, so that the minutes then open the text.
    std::string separator;
    if (withHours) {
        // Hours do not wrap at a day: 90000 gives "25".
        clock += twoDigits(seconds / 3600);
        separator = ":";
    }
    if (withMinutesAndSeconds)
        clock += separator + twoDigits((seconds / 60) % 60) + ":" + twoDigits(seconds % 60);
    return clock;
}
