#pragma once

#include <string>

#include "base/Event.h"

NS_CC_BEGIN

// An event known by its name; listeners registered for that name hear it.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    const std::string& getEventName() const { return _eventName; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

NS_CC_END
