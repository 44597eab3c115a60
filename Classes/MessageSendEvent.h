#pragma once

#include <string>

#include "EventManager.h"

// The answer of the text input dialog: the text confirmed, or "" on cancel.
class MessageSendEvent : public EventBase {
public:
    explicit MessageSendEvent(std::string value) : text(std::move(value)) {}
    std::string text;
};
