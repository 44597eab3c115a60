#pragma once

#include "EventManager.h"

// The rewarded video for a free word category has granted its reward.
class FreeCategoryRewardPlayedEvent : public EventBase {};
