#pragma once

#include "EventManager.h"

// A streak-challenge reward was collected.
class StreakChallengeRewardCollectedEvent : public EventBase {};
