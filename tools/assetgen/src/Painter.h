#pragma once

// Vector drawing over AGG for the frame art: paths are built in points (y down) and drawn
// anti-aliased at the picture's pixel density, in straight alpha.

#include <agg_path_storage.h>

#include <string>

#include "Image.h"

namespace assetgen {

// A solid colour, or a linear gradient between two points (in points).
struct Paint {
    Rgba from;
    Rgba to;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool gradient = false;

    static Paint solid(Rgba c) { return {c, c}; }
    static Paint linear(Rgba a, Rgba b, double x0, double y0, double x1, double y1) {
        return {a, b, x0, y0, x1, y1, true};
    }
};

class Painter {
public:
    Painter(Image& image, double scale) : _image(image), _scale(scale) {}

    double scale() const { return _scale; }
    void fill(agg::path_storage& path, const Paint& paint);
    void stroke(agg::path_storage& path, double width, const Paint& paint);
    // Text centred on (cx, cy) with the given cap height; narrowed to maxWidth when wider.
    void text(const std::string& utf8, double cx, double cy, double capHeight, double maxWidth,
              const Paint& paint, double outline = 0, Rgba outlineColour = {});

    static agg::path_storage roundedRect(double x, double y, double w, double h, double r);
    static agg::path_storage ellipse(double cx, double cy, double rx, double ry);

    // The FreeType face used for text in frames; set once before any drawing.
    static void setFontPath(const std::string& path);

private:
    template <typename Source>
    void render(Source& source, const Paint& paint);

    Image& _image;
    double _scale;
};

}  // namespace assetgen
