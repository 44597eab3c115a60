#pragma once

// The icon glyphs frames may carry (glyph=NAME): simple pictograms drawn into a square box.

#include <string>
#include <vector>

#include "Painter.h"

namespace assetgen {

// Draws the glyph centred in the box (x, y, size) in points. ink colours line-art glyphs; the
// coin, star, bomb and medal glyphs keep their own colours unless ink is given.
// Returns false for an unknown name.
bool drawGlyph(Painter& painter, const std::string& name, double x, double y, double size, const Rgba* ink);

std::vector<std::string> glyphNames();

}  // namespace assetgen
