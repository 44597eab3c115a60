/*
 * Seeds the C library generator and draws from it through replaceable hooks kept in one static
 * object, so a hook set anywhere applies from the next call on.
 */
#include "game/model/WordOfferRandom.h"

#include <cstdlib>
#include <ctime>

WordOfferRandom::Links& WordOfferRandom::GetLinks() {
    static Links links;
    return links;
}

void WordOfferRandom::SeedFromClock() {
    const auto& clock = GetLinks().clock;
    const int64_t seconds = clock ? clock() : static_cast<int64_t>(std::time(nullptr));
    std::srand(static_cast<unsigned>(seconds));
}

int WordOfferRandom::Draw() {
    const auto& draw = GetLinks().draw;
    return draw ? draw() : std::rand();
}

void WordOfferRandom::FixSeed(unsigned seed) {
    GetLinks().clock = [seed] { return static_cast<int64_t>(seed); };
}
