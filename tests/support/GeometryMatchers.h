#pragma once

// Equality and printing of the engine's rectangles for EXPECT_EQ; the engine's Rect offers only
// equals(). Found by argument-dependent lookup, so it must live in the engine's namespace.

#include <ostream>

#include "math/Rect.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace cocos2d {

inline bool operator==(const Rect& a, const Rect& b) {
    return a.equals(b);
}

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{{" << r.origin.x << ", " << r.origin.y << "}, {" << r.size.width << ", " << r.size.height
        << "}}";
}

inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}

inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace cocos2d
