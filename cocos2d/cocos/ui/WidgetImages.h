#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace ui {

// Built-in images of the widgets, Base64 PNG text, so the widgets need no files on disk
// (tools/widgetimages makes them).
// A 12 x 6 white half disc, curved side up: the caps of a scroll bar.
extern const char* const HALF_CIRCLE_IMAGE;
// A 12 x 1 opaque white strip: the stretched body of a scroll bar.
extern const char* const BODY_IMAGE;
// A 32 x 32 white disc: a page indicator's dot.
extern const char* const CIRCLE_IMAGE;

}  // namespace ui

NS_CC_END
