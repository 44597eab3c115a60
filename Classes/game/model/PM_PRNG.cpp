/*
 * Steps one shared generator state and scales it to floats and whole numbers, so the order of
 * draws between two seedings decides each result.
 */
#include "game/model/PM_PRNG.h"

#include <cmath>

uint64_t PM_PRNG::seed31pmc = 1;

void PM_PRNG::rand31pmc_seedi(uint64_t seed) {
    seed31pmc = seed == 0 ? 1 : seed;
}

uint64_t PM_PRNG::rand31pmc_next() {
    // Carta's division-free form of x * 16807 mod (2^31 - 1).
    uint64_t lo = 16807 * (seed31pmc & 0xFFFF);
    const uint64_t hi = 16807 * (seed31pmc >> 16);
    lo += ((hi & 0x7FFF) << 16) + (hi >> 15);
    // For a state within 31 bits one subtraction is enough.
    if ((lo >> 31) != 0) lo -= 2147483647;
    seed31pmc = lo;
    return lo;
}

float PM_PRNG::rand31pmc_ranf() {
    return static_cast<float>(static_cast<double>(rand31pmc_next()) / 2147483647.0);
}

unsigned int PM_PRNG::rand31pmc_nextIntRange(float a, float b) {
    // The range 1 to 3 is drawn from 0.5001 to 3.4999, so rounding gives the ends nearly a full
    // share.
    const float margin = 0.4999f;
    const float low = a - margin;
    const float high = b + margin;
    const float span = high - low;
    const float v = low + span * rand31pmc_ranf();
    const float rounded = std::round(v);
    return rounded <= 0.0f ? 0u : static_cast<unsigned int>(rounded);
}
