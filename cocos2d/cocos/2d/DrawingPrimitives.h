#pragma once

#include "base/Types.h"
#include "math/Vec2.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Immediate drawing of lines in one uniform colour. It draws at once, so call it only where the GL state
// is that of a draw: inside a render command's callback.
namespace DrawPrimitives {

void drawLine(const Vec2& origin, const Vec2& destination);
// The four edges, counter-clockwise from the origin.
void drawRect(Vec2 origin, Vec2 destination);
// Releases the shader; the next drawing loads it again.
void free();

}  // namespace DrawPrimitives

void ccDrawRect(Vec2 origin, Vec2 destination);

NS_CC_END
