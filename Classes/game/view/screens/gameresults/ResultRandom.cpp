/*
 * Wraps the C generator behind a replaceable clock, so a fixed clock repeats the same draws after
 * each seed.
 */
#include "game/view/screens/gameresults/ResultRandom.h"

#include <cstdlib>

namespace {

ResultRandom::Clock& configuredClock() {
    static ResultRandom::Clock instance;
    return instance;
}

}  // namespace

void ResultRandom::setClock(Clock c) {
    configuredClock() = std::move(c);
}

// An unset clock falls back to the system time.
void ResultRandom::seed() {
    const std::time_t now = configuredClock() ? configuredClock()() : std::time(nullptr);
    std::srand(static_cast<unsigned>(now));
}

int ResultRandom::next() {
    return std::rand();
}
