#pragma once

#include "EventManager.h"

// The bomb count changed (the new count, set true) or an inventory reply was applied (0, set false).
class TitleBarBombRefreshEvent : public EventBase {
public:
    TitleBarBombRefreshEvent(int bombCount, bool isSet) : bombCount(bombCount), isSet(isSet) {}

    int bombCount;
    bool isSet;
};
