#pragma once

// Four sides of space around or inside a box, in points.
class CCUISpacing {
public:
    CCUISpacing() = default;
    CCUISpacing(const CCUISpacing&) = default;
    CCUISpacing& operator=(const CCUISpacing&) = default;
    virtual ~CCUISpacing() = default;

    // Like the shorthand of style sheets: 1 value for every side; 2 for top and bottom, then right and
    // left; 3 for top, right and left, bottom; 4 for top, right, bottom, left. Other counts change nothing.
    void setValues(unsigned count, ...);

    float getHorizontal() const { return right + left; }
    float getVertical() const { return top + bottom; }

    bool operator==(const CCUISpacing& other) const {
        return top == other.top && right == other.right && bottom == other.bottom && left == other.left;
    }
    bool operator!=(const CCUISpacing& other) const { return !(*this == other); }

    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
};
