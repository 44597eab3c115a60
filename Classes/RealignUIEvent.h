#pragma once

#include "EventManager.h"

// The product logo of a title bar was tapped.
class RealignUIEvent : public EventBase {};
