#pragma once

#include "EventManager.h"

// The recently joined friends record was read from the feature blob.
class RecentlyJoinedFriendLoadedEvent : public EventBase {};
