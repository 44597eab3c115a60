/*
 * Hands out one shared set of slots and forwards plays to it.
 */
#include "RewardedVideoLinks.h"

RewardedVideoLinks& RewardedVideoLinks::Get() {
    static RewardedVideoLinks links;
    return links;
}

void RewardedVideoLinks::Play(Kind kind, const std::string& source) const {
    if (play) play(kind, source);
}
