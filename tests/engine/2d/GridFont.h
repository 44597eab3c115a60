#pragma once

// A bitmap font whose every glyph is a 10 x 16 white cell with advance 10, y offset 2 and line height 20,
// so that letter positions are whole numbers a test can state. Written into a temporary folder as the
// image, the text description and the binary description of the same font.

#include <string>

#include "support/TempFolder.h"

namespace cctest {

struct GridFont {
    explicit GridFont(const TempFolder& folder);

    std::string textPath;    // grid.fnt
    std::string binaryPath;  // grid-binary.fnt
    std::string imagePath;   // grid.png

    // Characters it defines: a-z, A-C, space and the CJK characters U+4E00, U+4E8C, U+4E09. "A" then
    // "B" are kerned by -3.
    static std::string textDescription();
    static std::string binaryDescription();
};

}  // namespace cctest
