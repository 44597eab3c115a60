#pragma once

#include <functional>
#include <optional>
#include <string>

// What the result scenes read of the timed guessing mode: a seam for tests, which script the mode.
// Start-up (GameboardBlitzquizController::PlugIntoBoards) plugs its manager; every slot is harmless
// when empty: no timed-mode data.
struct ResultSceneLinks {
    // The player just above the local player on the timed mode's leaderboard.
    struct NextRank {
        unsigned long long userId = 0;
        std::string displayName;
        int seconds = 0;
    };

    // The timed guessing mode's manager, as far as the result scenes read it.
    struct Blitzquiz {
        std::function<int()> challengeMode;
        std::function<int()> guessesPendingForNextMilestone;
        std::function<bool()> isTimerEnabled;
        std::function<int()> timeTakenForGuess;
        std::function<std::optional<NextRank>()> setAndGetUserChallengeDetails;
        std::function<int()> drawingNumber;
        std::function<void()> postOvertakenFriend;
    };

    Blitzquiz blitzquiz;

    static ResultSceneLinks& Get();
};
