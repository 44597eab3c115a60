#pragma once

#include <cstdint>
#include <functional>

// The clock-seeded C library generator that the word offers add to their match value: seeded with
// the current second, then drawn. Tests and a fixed start-up seed replace the clock (and, where a
// test needs a particular value, the draw) so that offers repeat.
class WordOfferRandom {
public:
    struct Links {
        // Seconds used to seed the generator; the wall clock when empty.
        std::function<int64_t()> clock;
        // Replaces the generator's draw when set.
        std::function<int()> draw;
    };

    static Links& GetLinks();
    // srand with the current second.
    static void SeedFromClock();
    // The next rand() value.
    static int Draw();
    // Every later seeding uses this value in place of the clock.
    static void FixSeed(unsigned seed);
};
