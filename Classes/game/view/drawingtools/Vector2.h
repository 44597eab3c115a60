/*
 * Gives the stroke walks their arithmetic: the difference of two points is a delta, and scaling it
 * by one over its length makes a direction.
 */
#pragma once

#include <cmath>

// A point of a stroke, in surface coordinates.
template <typename T>
struct Vector2 {
    T x = 0;
    T y = 0;

    Vector2() = default;
    Vector2(T px, T py) : x(px), y(py) {}

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator*(T f) const { return Vector2(x * f, y * f); }
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    T length() const { return std::sqrt(x * x + y * y); }
};
