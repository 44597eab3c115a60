#pragma once

#include <cstdint>

// A colour in hue, saturation and lightness, ordered by the Morton code of its RGB bytes so that
// similar colours sort near each other.
class HSLColor {
public:
    HSLColor(uint8_t red, uint8_t green, uint8_t blue);

    bool operator<(const HSLColor& other) const { return sortKey < other.sortKey; }

    float hue = 0;  // degrees, 0 for greys
    float saturation = 0;
    float lightness = 0;
    float angle = 0;  // radians, pi - hue in radians; 0 for greys
    float sortKey = 0;
};
