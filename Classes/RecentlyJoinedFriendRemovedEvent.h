#pragma once

#include "EventManager.h"

// A friend left the recently joined friends record.
class RecentlyJoinedFriendRemovedEvent : public EventBase {};
