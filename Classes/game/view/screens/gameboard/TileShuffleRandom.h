#pragma once

#include <cstdint>

// The small generator that shuffles the rack's pool. The replay must shuffle exactly as the guesser
// did, so its steps and seeding are fixed: four 32-bit words, arithmetic modulo 2^32, and 20
// discarded steps after every seeding (seed 0 included).
class TileShuffleRandom {
public:
    static constexpr uint32_t kSeedWord = 0xF1EA5EEDu;
    static constexpr int kWarmUpSteps = 20;

    void seed(uint32_t seed);
    uint32_t next();

private:
    static uint32_t rotl(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

    uint32_t _a = kSeedWord;
    uint32_t _b = 0;
    uint32_t _c = 0;
    uint32_t _d = 0;
};
