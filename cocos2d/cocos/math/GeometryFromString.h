#pragma once

#include <string>

#include "math/Rect.h"

NS_CC_BEGIN

// Readers of the text form that sprite-sheet property lists use: "{x,y}" for a point, "{w,h}" for a
// size and "{{x,y},{w,h}}" for a rectangle. Malformed text gives zero.
Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

NS_CC_END
