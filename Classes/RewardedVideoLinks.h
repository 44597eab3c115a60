#pragma once

#include <functional>
#include <string>

// The rewarded videos, which this build does not have yet: the slots the ads service fills. Empty
// slots mean no video is ever ready and playing one does nothing.
struct RewardedVideoLinks {
    enum Kind : int { Coins = 0, Bombs = 1 };

    // The video of the kind is ready to play.
    std::function<bool(Kind kind)> ready;
    // Plays the video of the kind; the source names, for tracking, what offered it.
    std::function<void(Kind kind, const std::string& source)> play;
    // The free-bomb video offered on a guessing board was seen.
    std::function<void()> guessVideoSeen;

    static RewardedVideoLinks& Get();
    bool IsReady(Kind kind) const { return ready && ready(kind); }
    void Play(Kind kind, const std::string& source) const;
};
