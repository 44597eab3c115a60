#pragma once

#include "math/Rect.h"

NS_CC_BEGIN

// Where the on-screen keyboard starts and ends a show or hide, in design units (origin bottom left),
// and how long the movement takes.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

NS_CC_END
