#pragma once

#include "EventManager.h"

// The player's rank in the current challenge was stored from a board reply.
class ChallengeRankFetched : public EventBase {};
