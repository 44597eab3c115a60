#pragma once

#include "CommandManager.h"
#include "EventManager.h"

// Another player's command queue was counted for a game creation. The record belongs to the sender
// and is valid only while the event is dispatched.
class PendingGameCountResultEvent : public EventBase {
public:
    explicit PendingGameCountResultEvent(const CommandManager::PendingCount* counted) : result(counted) {}

    const CommandManager::PendingCount* result = nullptr;
};
