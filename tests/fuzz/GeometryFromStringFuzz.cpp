// Points, sizes and rectangles are read from sprite-sheet property lists that ship with the game or
// arrive with downloaded content: the readers must stay inside the text whatever it holds, and text that
// reads as a rectangle must read its point and size parts consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "math/GeometryFromString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const cocos2d::Vec2 p = cocos2d::PointFromString(text);
    const cocos2d::Size s = cocos2d::SizeFromString(text);
    // Both read the same pair form, NaN aside.
    if ((p.x == p.x && p.x != s.width) || (p.y == p.y && p.y != s.height)) abort();
    cocos2d::RectFromString(text);
    return 0;
}
