#pragma once

#include "EventManager.h"

// A section of the main screen changed its size; bursts are laid out once.
class LayoutMainScreenEvent : public EventBase {};
