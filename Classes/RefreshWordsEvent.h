#pragma once

#include "EventManager.h"

// Asks the word-choice screens for a fresh offer.
class RefreshWordsEvent : public EventBase {};
