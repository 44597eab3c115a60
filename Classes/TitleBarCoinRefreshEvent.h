#pragma once

#include "EventManager.h"

// The coin balance changed; title bars read it again from CurrencyManager.
class TitleBarCoinRefreshEvent : public EventBase {};
