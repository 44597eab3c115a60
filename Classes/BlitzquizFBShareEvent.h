#pragma once

#include "EventManager.h"

// A milestone or challenge-complete post finished.
class BlitzquizFBShareEvent : public EventBase {};
