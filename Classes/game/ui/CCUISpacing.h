#pragma once

// Four sides of space around or inside a box, in points.
class CCUISpacing {
public:
    CCUISpacing() = default;
    CCUISpacing(const CCUISpacing&) = default;
    CCUISpacing& operator=(const CCUISpacing&) = default;
    virtual ~CCUISpacing() = default;

    // Like the shorthand of style sheets: 1 value for every side; 2 for top and bottom, then right and
    // left; 3 for top, right and left, bottom; 4 or more for top, right, bottom, left (values past the
    // fourth are not read). Counts of 0 and below change nothing, as no value may follow them.
    virtual void setValues(int count, ...);

    virtual float getHorizontal() const { return right + left; }
    virtual float getVertical() const { return top + bottom; }

    bool operator==(const CCUISpacing& other) const {
        return top == other.top && right == other.right && bottom == other.bottom && left == other.left;
    }
    bool operator!=(const CCUISpacing& other) const { return !(*this == other); }

    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
};
