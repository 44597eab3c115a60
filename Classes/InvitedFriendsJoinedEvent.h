#pragma once

#include "EventManager.h"

// The friends joined towards the current no-ads milestone changed.
class InvitedFriendsJoinedEvent : public EventBase {
public:
    explicit InvitedFriendsJoinedEvent(int progress) : progress(progress) {}
    int progress;
};
