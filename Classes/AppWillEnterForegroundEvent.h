#pragma once

#include "EventManager.h"

// Fired when the application comes back to the foreground (on Linux: the window is restored). Widgets
// that were pressed when the system took the touch away use it to drop their pressed look.
class AppWillEnterForegroundEvent : public EventBase {};
