/*
 * Seeds and steps the shuffle generator; each step builds on the last, so call order decides the
 * values.
 */
#include "game/view/screens/gameboard/TileShuffleRandom.h"

void TileShuffleRandom::seed(uint32_t seed) {
    _a = kSeedWord;
    _b = _c = _d = seed;
    for (int i = 0; i < kWarmUpSteps; ++i) next();
}

uint32_t TileShuffleRandom::next() {
    const uint32_t e = _a - rotl(_b, 27);
    _a = _b ^ rotl(_c, 17);
    _b = _c + _d;
    _c = _d + e;
    _d = e + _a;
    return _d;
}
