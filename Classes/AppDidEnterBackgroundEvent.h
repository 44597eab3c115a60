#pragma once

#include "EventManager.h"

// Fired when the application goes to the background (on Linux: the window is minimised). What must
// survive the process being ended there is written now.
class AppDidEnterBackgroundEvent : public EventBase {};
