#pragma once

#include <string>
#include <utility>

#include "EventManager.h"

// Rows of a normal timed-mode leaderboard are in the cache.
class LeaderBoardLoadedEvent : public EventBase {
public:
    explicit LeaderBoardLoadedEvent(std::string id) : boardId(std::move(id)) {}

    std::string boardId;
};
