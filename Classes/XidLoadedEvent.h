#pragma once

#include <string>

#include "EventManager.h"

// The analytics player id became known; empty when none was given.
class XidLoadedEvent : public EventBase {
public:
    explicit XidLoadedEvent(std::string id) : playerId(std::move(id)) {}
    std::string playerId;
};
