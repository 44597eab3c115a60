#pragma once

#include <ctime>
#include <functional>

// The C generator as the result layers use it: seeded from the clock before each draw of a background,
// a title or the letters' jumps. Tests fix the clock so that the draws repeat.
class ResultRandom {
public:
    using Clock = std::function<std::time_t()>;

    // An empty clock restores the wall clock.
    static void setClock(Clock clock);
    static void seed();
    static int next();
};
