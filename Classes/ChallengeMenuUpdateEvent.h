#pragma once

#include "EventManager.h"

// A special event became available: the main screen rebuilds its challenge row.
class ChallengeMenuUpdateEvent : public EventBase {};
