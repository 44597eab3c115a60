#pragma once

#include <cstdint>
#include <string>

// Seconds as the short localised texts of ages, remaining times and running clocks.
class StringFormatter {
public:
    // The age from `from` to `to` ("2 hours"), cut to fit size bytes with its terminator.
    static void AgeToString(int64_t from, int64_t to, char* buffer, uint32_t size);
    // The count in the largest whole unit and its word; positive counts use the timed-challenge words.
    static std::string TimeToString(int32_t seconds);
    // Two-digit clock fields: "01:05", "01:02:05", "25". The last flag has no effect.
    static std::string SecondsToClock(int32_t seconds, bool withHours, bool withMinutesAndSeconds,
                                      bool extra);
};
