#pragma once

#include <functional>

// The game-server client. So far only its clock: the current time in seconds, corrected by the offset
// the last server-time request measured.
class YondelServer {
public:
    static long long GetNow();
    // The difference between the server's clock and this device's, in seconds.
    static void SetServerTimeOffset(long long seconds);
    // Replaces the device clock the offset applies to; an empty function restores it.
    static void SetClock(std::function<long long()> clock);
};
