#pragma once

#include <cstdint>

#include "EventManager.h"

// A friend joined the recently joined friends record.
class RecentlyJoinedFriendAddedEvent : public EventBase {
public:
    explicit RecentlyJoinedFriendAddedEvent(uint64_t userId) : userId(userId) {}
    uint64_t userId;
};
