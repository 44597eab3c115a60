#pragma once

#include <string>

#include "game/ui/_textProperties.h"

// The texts of a row of several lines, each with its own look. The second line may carry an icon and
// a timer text; an empty line is not shown.
struct _multiLineItemText {
    std::string line1;
    _textProperties line1Style;
    std::string line2;
    std::string line2Icon;
    std::string line2Timer;
    _textProperties line2Style;
    std::string line3;
    _textProperties line3Style;
    std::string line4;
    _textProperties line4Style;
    std::string line5;
    _textProperties line5Style;
    std::string line6;
    _textProperties line6Style;
};
