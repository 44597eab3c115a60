#pragma once

#include "math/MathBase.h"

NS_CC_BEGIN

// A width and a height in points. Nothing checks for negative sizes.
class Size {
public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // Equal within the float epsilon in both dimensions.
    bool equals(const Size& s) const;

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    Size operator/(float a) const { return Size(width / a, height / a); }
    bool operator==(const Size& s) const { return width == s.width && height == s.height; }
    bool operator!=(const Size& s) const { return !(*this == s); }

    static const Size ZERO;
};

// Older name of the zero size, a separate copy kept for code written against it.
extern const Size CCSizeZero;

NS_CC_END
