#pragma once

#include <cstdint>

// The process-wide Park-Miller generator (multiplier 16807, modulus 2^31 - 1) that the word offers
// and the texture brushes draw from; callers seed it before every draw so that both players of a
// match see the same results.
class PM_PRNG {
public:
    static uint64_t seed31pmc;

    // A seed of 0 would keep the state at 0 for ever, so it is taken as 1.
    static void rand31pmc_seedi(uint64_t seed);
    static float rand31pmc_ranf();
    // An integer in [a, b], each about equally likely; a negative result gives 0.
    static unsigned int rand31pmc_nextIntRange(float a, float b);
    // Advances the state and returns it.
    static uint64_t rand31pmc_next();
};
