#pragma once

#include "EventManager.h"

// How many players started this week's challenge; fired for 2 or more.
class ChallengePlayerCount : public EventBase {
public:
    explicit ChallengePlayerCount(int players) : count(players) {}

    int count = 0;
};
