#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace ui {

// The base of the engine's UI widgets. The engine's own events only carry pointers to widgets.
class Widget;

}  // namespace ui

NS_CC_END
