/*
 * Draws small named icons from vector shapes laid out in a unit box. drawGlyph looks the name up
 * in a table, makes a Pen that maps the unit box to the wanted place and size, and calls the
 * drawing function found. Shapes are painted in code order, so later ones cover earlier ones and
 * the order of calls within a glyph matters. Coin, star, bomb and medal have colours of their own
 * for when no ink is given; the other glyphs take the pen's ink, which is then white, and a few
 * keep fixed colours for some parts.
 */
#include "Glyphs.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Below 1 the factor scales a channel towards black; from 1 up it moves it towards white, reaching
// it at 2. A channel of 100 becomes 75 at 0.75 and 100 + 155 * 0.2 = 131 at 1.2. A channel already
// at 255 cannot get lighter.
Rgba shade(Rgba c, double f) {
    const auto ch = [f](uint8_t v) {
        const double out = f < 1 ? v * f : v + (255 - v) * (f - 1);
        return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0, 255.0)));
    };
    // Alpha is passed through, so a translucent ink stays equally translucent in all its shades.
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Unit-box drawing: (0, 0) is the top-left of the glyph box, (1, 1) its bottom-right.
struct Pen {
    // Held by reference, so the const methods below can still paint through it.
    Painter& p;
    // The box's top-left corner and its side length, in the painter's units.
    double x, y, s;
    Rgba ink;

    // With x = 10 and s = 40, u = 0.5 gives 30. Values outside 0 to 1 are not clamped, so a shape
    // may reach past the box.
    double X(double u) const { return x + u * s; }
    double Y(double v) const { return y + v * s; }

    // Takes a flat list of u, v pairs. The count must be even: the loop steps by two and stops
    // only on hitting the end exactly, so an odd list would be read past its end.
    agg::path_storage poly(std::initializer_list<double> uv) const {
        agg::path_storage path;
        bool first = true;
        for (auto it = uv.begin(); it != uv.end(); it += 2) {
            if (first) path.move_to(X(*it), Y(*(it + 1)));
            else path.line_to(X(*it), Y(*(it + 1)));
            first = false;
        }
        path.close_polygon();
        return path;
    }
    void fillPoly(std::initializer_list<double> uv, Rgba c) const {
        auto path = poly(uv);
        p.fill(path, Paint::solid(c));
    }
    void disc(double u, double v, double r, Rgba c) const {
        auto path = Painter::ellipse(X(u), Y(v), r * s, r * s);
        p.fill(path, Paint::solid(c));
    }
    // The width w is in box units like the radius, so the ring keeps its proportions at every
    // glyph size.
    void ring(double u, double v, double r, double w, Rgba c) const {
        auto path = Painter::ellipse(X(u), Y(v), r * s, r * s);
        p.stroke(path, w * s, Paint::solid(c));
    }
    // Placed by its top-left corner, unlike disc and ring, which are placed by their centre. A
    // width of 0.88 at u = 0.06 therefore ends at 0.94.
    void box(double u, double v, double w, double h, double r, Rgba c) const {
        auto path = Painter::roundedRect(X(u), Y(v), w * s, h * s, r * s);
        p.fill(path, Paint::solid(c));
    }
    void frame(double u, double v, double w, double h, double r, double lw, Rgba c) const {
        auto path = Painter::roundedRect(X(u), Y(v), w * s, h * s, r * s);
        p.stroke(path, lw * s, Paint::solid(c));
    }
    // Same pair list as poly, with the same need for an even count, but the path stays open: the
    // last point is not joined to the first.
    void line(std::initializer_list<double> uv, double w, Rgba c) const {
        agg::path_storage path;
        bool first = true;
        for (auto it = uv.begin(); it != uv.end(); it += 2) {
            if (first) path.move_to(X(*it), Y(*(it + 1)));
            else path.line_to(X(*it), Y(*(it + 1)));
            first = false;
        }
        p.stroke(path, w * s, Paint::solid(c));
    }
    // Angles are in radians and, as v grows downwards, increase clockwise on screen: 0 points
    // right, half of pi down and minus half of pi up. The curve is approximated by straight
    // pieces.
    void arc(double u, double v, double r, double a0, double a1, double w, Rgba c) const {
        agg::path_storage path;
        const int steps = 48;
        // Counting up to and including steps gives 49 points for 48 pieces, so the path ends
        // exactly at a1.
        for (int i = 0; i <= steps; ++i) {
            const double a = a0 + (a1 - a0) * i / steps;
            const double px = X(u + r * std::cos(a)), py = Y(v + r * std::sin(a));
            if (i == 0) path.move_to(px, py);
            else path.line_to(px, py);
        }
        p.stroke(path, w * s, Paint::solid(c));
    }
    // Returns the path unpainted, so that callers choose the paint, such as the gradient in the
    // star glyph.
    agg::path_storage star(double u, double v, double outer, double inner, int points) const {
        agg::path_storage path;
        for (int i = 0; i < points * 2; ++i) {
            const double r = i % 2 == 0 ? outer : inner;
            // Starts straight up and moves half a point's angle each time. Five points make ten
            // corners 36 degrees apart, even ones on the outer radius and odd ones on the inner.
            const double a = -kPi / 2 + i * kPi / points;
            const double px = X(u + r * std::cos(a)), py = Y(v + r * std::sin(a));
            if (i == 0) path.move_to(px, py);
            else path.line_to(px, py);
        }
        path.close_polygon();
        return path;
    }
};

const Rgba kGold{250, 196, 40, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kCharcoal{44, 48, 56, 255};

void coin(const Pen& g, const Rgba* ink) {
    const Rgba face = ink ? *ink : kGold;
    // Both discs have their top at 0.02, but this one ends at 0.98 and the face at 0.92, so the
    // darker colour shows as a rim at the bottom.
    g.disc(0.5, 0.5, 0.48, shade(face, 0.75));
    g.disc(0.5, 0.47, 0.45, face);
    g.ring(0.5, 0.47, 0.33, 0.05, shade(face, 0.8));
    auto s = g.star(0.5, 0.48, 0.2, 0.09, 5);
    g.p.fill(s, Paint::solid(shade(face, 1.35)));
}

void star(const Pen& g, const Rgba* ink) {
    const Rgba face = ink ? *ink : kGold;
    // The centre sits below the middle because a five-pointed star reaches less far down than up:
    // with radius 0.5 it spans about 0.04 to 0.94.
    auto outer = g.star(0.5, 0.54, 0.5, 0.22, 5);
    g.p.fill(outer, Paint::solid(shade(face, 0.78)));
    auto inner = g.star(0.5, 0.54, 0.42, 0.18, 5);
    // Both ends of the gradient share the same X, so the colour changes only down the box.
    g.p.fill(inner, Paint::linear(shade(face, 1.3), face, g.X(0), g.Y(0.1), g.X(0), g.Y(0.9)));
}

void bomb(const Pen& g, const Rgba* ink) {
    const Rgba body = ink ? *ink : kCharcoal;
    // The line and the box come before the body, whose disc then covers the box's lower part. The
    // line and the spark keep their colours whatever the ink.
    g.line({0.62, 0.3, 0.72, 0.14, 0.84, 0.1}, 0.06, Rgba{150, 110, 70, 255});
    g.box(0.52, 0.24, 0.2, 0.14, 0.03, shade(body, 1.3));
    g.disc(0.44, 0.6, 0.36, body);
    g.disc(0.33, 0.49, 0.09, shade(body, 1.6));
    auto spark = g.star(0.87, 0.09, 0.12, 0.05, 6);
    g.p.fill(spark, Paint::solid(Rgba{255, 170, 30, 255}));
}

void medal(const Pen& g, const Rgba* ink) {
    const Rgba face = ink ? *ink : kGold;
    // The ribbons keep their red and blue for any ink. They end at 0.45, below the disc's top at
    // 0.34, so the disc drawn next hides their lower ends.
    g.fillPoly({0.28, 0.0, 0.44, 0.0, 0.56, 0.45, 0.4, 0.45}, Rgba{220, 60, 60, 255});
    g.fillPoly({0.56, 0.0, 0.72, 0.0, 0.6, 0.45, 0.44, 0.45}, Rgba{60, 110, 220, 255});
    g.disc(0.5, 0.66, 0.32, shade(face, 0.75));
    g.disc(0.5, 0.64, 0.28, face);
    auto s = g.star(0.5, 0.65, 0.17, 0.08, 5);
    g.p.fill(s, Paint::solid(shade(face, 1.35)));
}

using GlyphFn = std::function<void(const Pen&, const Rgba*)>;

const std::map<std::string, GlyphFn>& glyphTable() {
    // Built on the first call and only read afterwards; the language runs this initialisation once
    // even if several threads arrive together. The entries that ignore their second parameter rely
    // on g.ink, which drawGlyph has already set to the given ink or white.
    static const std::map<std::string, GlyphFn> table = {
        {"coin", coin},
        {"star", star},
        {"bomb", bomb},
        {"medal", medal},
        {"check", [](const Pen& g, const Rgba*) { g.line({0.12, 0.52, 0.4, 0.8, 0.9, 0.2}, 0.16, g.ink); }},
        {"cross", [](const Pen& g, const Rgba*) {
             g.line({0.2, 0.2, 0.8, 0.8}, 0.16, g.ink);
             g.line({0.8, 0.2, 0.2, 0.8}, 0.16, g.ink);
         }},
        {"plus", [](const Pen& g, const Rgba*) {
             g.line({0.5, 0.15, 0.5, 0.85}, 0.18, g.ink);
             g.line({0.15, 0.5, 0.85, 0.5}, 0.18, g.ink);
         }},
        {"minus", [](const Pen& g, const Rgba*) { g.line({0.15, 0.5, 0.85, 0.5}, 0.18, g.ink); }},
        {"back", [](const Pen& g, const Rgba*) { g.line({0.64, 0.14, 0.3, 0.5, 0.64, 0.86}, 0.16, g.ink); }},
        {"carat", [](const Pen& g, const Rgba*) { g.line({0.36, 0.14, 0.7, 0.5, 0.36, 0.86}, 0.16, g.ink); }},
        {"arrowleft", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.05, 0.5, 0.45, 0.12, 0.45, 0.34, 0.95, 0.34, 0.95, 0.66, 0.45, 0.66, 0.45, 0.88}, g.ink);
         }},
        {"arrowright", [](const Pen& g, const Rgba*) {
             // The left arrow mirrored, each u replaced by 1 - u: the tip moves from 0.05 to 0.95.
             // Change both together to keep them a pair.
             g.fillPoly({0.95, 0.5, 0.55, 0.12, 0.55, 0.34, 0.05, 0.34, 0.05, 0.66, 0.55, 0.66, 0.55, 0.88}, g.ink);
         }},
        {"arrowup", [](const Pen& g, const Rgba*) {
             // The left arrow with u and v swapped; the down arrow below is this one with v
             // replaced by 1 - v.
             g.fillPoly({0.5, 0.05, 0.88, 0.45, 0.66, 0.45, 0.66, 0.95, 0.34, 0.95, 0.34, 0.45, 0.12, 0.45}, g.ink);
         }},
        {"arrowdown", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.5, 0.95, 0.88, 0.55, 0.66, 0.55, 0.66, 0.05, 0.34, 0.05, 0.34, 0.55, 0.12, 0.55}, g.ink);
         }},
        {"triangle", [](const Pen& g, const Rgba*) { g.fillPoly({0.5, 0.1, 0.95, 0.9, 0.05, 0.9}, g.ink); }},
        {"play", [](const Pen& g, const Rgba*) { g.fillPoly({0.25, 0.12, 0.88, 0.5, 0.25, 0.88}, g.ink); }},
        {"pencil", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.72, 0.08, 0.92, 0.28, 0.36, 0.84, 0.16, 0.64}, g.ink);
             g.fillPoly({0.16, 0.64, 0.36, 0.84, 0.08, 0.92}, shade(g.ink, 0.7));
             // Lies on top of the shaft's upper end, so it must be painted after the shaft.
             g.fillPoly({0.72, 0.08, 0.92, 0.28, 0.84, 0.36, 0.64, 0.16}, Rgba{240, 120, 130, 255});
         }},
        {"eraser", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.55, 0.12, 0.92, 0.49, 0.55, 0.86, 0.18, 0.49}, Rgba{240, 130, 150, 255});
             g.fillPoly({0.18, 0.49, 0.37, 0.68, 0.55, 0.86, 0.36, 0.86, 0.08, 0.6}, g.ink);
         }},
        {"trash", [](const Pen& g, const Rgba*) {
             g.box(0.2, 0.16, 0.6, 0.1, 0.03, g.ink);
             g.box(0.4, 0.08, 0.2, 0.1, 0.03, g.ink);
             g.fillPoly({0.25, 0.3, 0.75, 0.3, 0.7, 0.92, 0.3, 0.92}, g.ink);
         }},
        {"trashopen", [](const Pen& g, const Rgba*) {
             // The lid is a polygon because box can only draw upright rectangles.
             g.fillPoly({0.14, 0.2, 0.74, 0.02, 0.77, 0.12, 0.17, 0.3}, g.ink);
             g.fillPoly({0.25, 0.34, 0.75, 0.34, 0.7, 0.92, 0.3, 0.92}, g.ink);
         }},
        {"undo", [](const Pen& g, const Rgba*) {
             g.arc(0.52, 0.56, 0.3, -kPi * 0.9, kPi * 0.55, 0.13, g.ink);
             // Covers the start of the arc, which at -0.9 pi lies near (0.23, 0.47), so arc and
             // head read as one arrow.
             g.fillPoly({0.04, 0.48, 0.22, 0.2, 0.38, 0.52}, g.ink);
         }},
        {"refresh", [](const Pen& g, const Rgba*) {
             // Sweeps 1.7 pi, about 306 degrees, leaving a gap at the top. The head covers the
             // starting end on the right of that gap.
             g.arc(0.5, 0.5, 0.32, -kPi * 0.35, kPi * 1.35, 0.13, g.ink);
             g.fillPoly({0.66, 0.05, 0.94, 0.26, 0.62, 0.4}, g.ink);
         }},
        {"shuffle", [](const Pen& g, const Rgba*) {
             g.line({0.08, 0.28, 0.35, 0.28, 0.65, 0.72, 0.82, 0.72}, 0.1, g.ink);
             g.line({0.08, 0.72, 0.35, 0.72, 0.65, 0.28, 0.82, 0.28}, 0.1, g.ink);
             // The lines end at 0.82 and the heads start at 0.8, so the small overlap leaves no
             // seam.
             g.fillPoly({0.8, 0.14, 0.98, 0.28, 0.8, 0.42}, g.ink);
             g.fillPoly({0.8, 0.58, 0.98, 0.72, 0.8, 0.86}, g.ink);
         }},
        {"chat", [](const Pen& g, const Rgba*) {
             g.box(0.06, 0.12, 0.88, 0.6, 0.16, g.ink);
             g.fillPoly({0.22, 0.64, 0.44, 0.64, 0.2, 0.9}, g.ink);
         }},
        {"gear", [](const Pen& g, const Rgba*) {
             auto teeth = g.star(0.5, 0.5, 0.48, 0.36, 8);
             g.p.fill(teeth, Paint::solid(g.ink));
             g.disc(0.5, 0.5, 0.3, g.ink);
             // The hub is a darker ring painted over the ink, not a hole, so the background does
             // not show through it.
             g.ring(0.5, 0.5, 0.12, 0.1, shade(g.ink, 0.6));
         }},
        {"info", [](const Pen& g, const Rgba*) {
             g.ring(0.5, 0.5, 0.42, 0.1, g.ink);
             g.disc(0.5, 0.3, 0.07, g.ink);
             g.line({0.5, 0.45, 0.5, 0.75}, 0.12, g.ink);
         }},
        {"question", [](const Pen& g, const Rgba*) {
             // Runs from the left over the top and stops a little past the right side, where the
             // line below takes over.
             g.arc(0.5, 0.34, 0.2, -kPi, kPi * 0.35, 0.13, g.ink);
             g.line({0.64, 0.48, 0.5, 0.58, 0.5, 0.66}, 0.13, g.ink);
             g.disc(0.5, 0.86, 0.07, g.ink);
         }},
        {"heart", [](const Pen& g, const Rgba*) {
             g.disc(0.32, 0.36, 0.22, g.ink);
             g.disc(0.68, 0.36, 0.22, g.ink);
             // The triangle's top edge runs at 0.46, inside the lower halves of both discs, which
             // closes the notch beneath them.
             g.fillPoly({0.12, 0.46, 0.88, 0.46, 0.5, 0.9}, g.ink);
         }},
        {"thumb", [](const Pen& g, const Rgba*) {
             g.box(0.08, 0.44, 0.18, 0.46, 0.04, g.ink);
             g.fillPoly({0.32, 0.44, 0.5, 0.1, 0.6, 0.14, 0.56, 0.4, 0.88, 0.4, 0.9, 0.52, 0.8, 0.9, 0.32, 0.9}, g.ink);
         }},
        {"person", [](const Pen& g, const Rgba*) {
             g.disc(0.5, 0.3, 0.2, g.ink);
             // The top is at 0.92 - 0.36 = 0.56, just under the head, which ends at 0.5. The lower
             // part reaches 1.28, past the box, and Pen does no clipping.
             auto body = Painter::ellipse(g.X(0.5), g.Y(0.92), 0.36 * g.s, 0.36 * g.s);
             g.p.fill(body, Paint::solid(g.ink));
         }},
        {"people", [](const Pen& g, const Rgba*) {
             g.disc(0.32, 0.36, 0.15, g.ink);
             // The second figure is slightly darker so that the two stay distinct where their
             // bodies overlap, between 0.46 and 0.58. Its body is painted last and lies in front.
             g.disc(0.7, 0.3, 0.15, shade(g.ink, 0.85));
             auto a = Painter::ellipse(g.X(0.32), g.Y(0.86), 0.26 * g.s, 0.3 * g.s);
             g.p.fill(a, Paint::solid(g.ink));
             auto b = Painter::ellipse(g.X(0.7), g.Y(0.8), 0.24 * g.s, 0.28 * g.s);
             g.p.fill(b, Paint::solid(shade(g.ink, 0.85)));
         }},
        {"addperson", [](const Pen& g, const Rgba*) {
             g.disc(0.38, 0.32, 0.17, g.ink);
             auto body = Painter::ellipse(g.X(0.38), g.Y(0.9), 0.3 * g.s, 0.32 * g.s);
             g.p.fill(body, Paint::solid(g.ink));
             g.line({0.82, 0.2, 0.82, 0.5}, 0.1, g.ink);
             g.line({0.67, 0.35, 0.97, 0.35}, 0.1, g.ink);
         }},
        {"mail", [](const Pen& g, const Rgba*) {
             g.box(0.06, 0.2, 0.88, 0.6, 0.06, g.ink);
             // Needs a shade other than the ink, as it is drawn on a box filled with the ink.
             g.line({0.1, 0.26, 0.5, 0.56, 0.9, 0.26}, 0.07, shade(g.ink, 0.6));
         }},
        {"calendar", [](const Pen& g, const Rgba*) {
             g.frame(0.1, 0.16, 0.8, 0.74, 0.08, 0.08, g.ink);
             g.box(0.1, 0.16, 0.8, 0.2, 0.06, g.ink);
             g.line({0.3, 0.08, 0.3, 0.24}, 0.08, g.ink);
             g.line({0.7, 0.08, 0.7, 0.24}, 0.08, g.ink);
             // Two rows of three cells: columns start at 0.22, 0.42 and 0.62, rows at 0.46 and
             // 0.66, below the solid strip that ends at 0.36.
             for (int r = 0; r < 2; ++r)
                 for (int c = 0; c < 3; ++c) g.box(0.22 + c * 0.2, 0.46 + r * 0.2, 0.14, 0.12, 0.02, g.ink);
         }},
        {"trophy", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.24, 0.1, 0.76, 0.1, 0.7, 0.46, 0.56, 0.58, 0.44, 0.58, 0.3, 0.46}, g.ink);
             // This half circle passes through pi and bulges left; the next passes through 0 and
             // bulges right.
             g.arc(0.24, 0.28, 0.13, kPi * 0.5, kPi * 1.5, 0.07, g.ink);
             g.arc(0.76, 0.28, 0.13, -kPi * 0.5, kPi * 0.5, 0.07, g.ink);
             g.box(0.44, 0.56, 0.12, 0.2, 0.0, g.ink);
             g.box(0.28, 0.76, 0.44, 0.14, 0.04, g.ink);
         }},
        {"lock", [](const Pen& g, const Rgba*) {
             // From pi to 2 pi the curve goes over the top, from u = 0.3 to 0.7. The two short
             // lines carry its ends down to 0.5, behind the body's upper edge at 0.46.
             g.arc(0.5, 0.42, 0.2, kPi, 2 * kPi, 0.1, g.ink);
             g.line({0.3, 0.42, 0.3, 0.5}, 0.1, g.ink);
             g.line({0.7, 0.42, 0.7, 0.5}, 0.1, g.ink);
             g.box(0.18, 0.46, 0.64, 0.46, 0.08, g.ink);
         }},
        {"clock", [](const Pen& g, const Rgba*) {
             g.ring(0.5, 0.52, 0.4, 0.1, g.ink);
             // One line bent at the ring's centre (0.5, 0.52) makes both hands.
             g.line({0.5, 0.28, 0.5, 0.52, 0.68, 0.62}, 0.09, g.ink);
             g.box(0.4, 0.02, 0.2, 0.08, 0.02, g.ink);
         }},
        {"bell", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.5, 0.1, 0.74, 0.24, 0.78, 0.66, 0.9, 0.78, 0.1, 0.78, 0.22, 0.66, 0.26, 0.24}, g.ink);
             g.disc(0.5, 0.86, 0.09, g.ink);
         }},
        {"news", [](const Pen& g, const Rgba*) {
             g.frame(0.1, 0.14, 0.8, 0.72, 0.06, 0.08, g.ink);
             g.box(0.2, 0.26, 0.26, 0.22, 0.02, g.ink);
             g.line({0.54, 0.3, 0.8, 0.3}, 0.06, g.ink);
             g.line({0.54, 0.44, 0.8, 0.44}, 0.06, g.ink);
             g.line({0.2, 0.6, 0.8, 0.6}, 0.06, g.ink);
             g.line({0.2, 0.74, 0.8, 0.74}, 0.06, g.ink);
         }},
        {"hand", [](const Pen& g, const Rgba*) {
             g.box(0.38, 0.06, 0.16, 0.5, 0.08, g.ink);
             g.box(0.3, 0.42, 0.52, 0.48, 0.14, g.ink);
             g.box(0.56, 0.34, 0.14, 0.24, 0.07, g.ink);
             g.box(0.7, 0.38, 0.14, 0.22, 0.07, g.ink);
             g.fillPoly({0.3, 0.56, 0.14, 0.44, 0.08, 0.5, 0.3, 0.76}, g.ink);
         }},
        {"camera", [](const Pen& g, const Rgba*) {
             g.box(0.06, 0.26, 0.88, 0.6, 0.1, g.ink);
             g.box(0.34, 0.16, 0.32, 0.14, 0.04, g.ink);
             g.disc(0.5, 0.56, 0.2, shade(g.ink, 0.55));
             // Smaller by 0.08 than the dark disc beneath, which stays visible as a ring around
             // it.
             g.disc(0.5, 0.56, 0.12, g.ink);
         }},
        {"share", [](const Pen& g, const Rgba*) {
             g.line({0.26, 0.5, 0.74, 0.24}, 0.08, g.ink);
             g.line({0.26, 0.5, 0.74, 0.76}, 0.08, g.ink);
             g.disc(0.26, 0.5, 0.14, g.ink);
             g.disc(0.74, 0.24, 0.14, g.ink);
             g.disc(0.74, 0.76, 0.14, g.ink);
         }},
        {"search", [](const Pen& g, const Rgba*) {
             g.ring(0.42, 0.42, 0.26, 0.1, g.ink);
             g.line({0.6, 0.6, 0.88, 0.88}, 0.14, g.ink);
         }},
        {"gift", [](const Pen& g, const Rgba*) {
             g.box(0.12, 0.42, 0.76, 0.48, 0.04, g.ink);
             g.box(0.06, 0.28, 0.88, 0.16, 0.04, shade(g.ink, 0.85));
             // The ribbon and bows are a fixed yellow, and the ribbon must follow the lid to run
             // across it.
             g.box(0.44, 0.28, 0.12, 0.62, 0.0, Rgba{250, 220, 60, 255});
             g.ring(0.36, 0.2, 0.1, 0.07, Rgba{250, 220, 60, 255});
             g.ring(0.64, 0.2, 0.1, 0.07, Rgba{250, 220, 60, 255});
         }},
        {"box", [](const Pen& g, const Rgba*) {
             // The three faces meet at (0.5, 0.48). Their shades, lighter on top and darker on the
             // right, are what separates them, as no outlines are drawn.
             g.fillPoly({0.5, 0.08, 0.92, 0.28, 0.5, 0.48, 0.08, 0.28}, shade(g.ink, 1.2));
             g.fillPoly({0.08, 0.28, 0.5, 0.48, 0.5, 0.94, 0.08, 0.74}, g.ink);
             g.fillPoly({0.92, 0.28, 0.5, 0.48, 0.5, 0.94, 0.92, 0.74}, shade(g.ink, 0.75));
         }},
        {"home", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.5, 0.08, 0.94, 0.48, 0.06, 0.48}, g.ink);
             g.box(0.18, 0.44, 0.64, 0.46, 0.02, g.ink);
             g.box(0.42, 0.62, 0.16, 0.28, 0.02, shade(g.ink, 0.6));
         }},
        {"flag", [](const Pen& g, const Rgba*) {
             g.line({0.2, 0.08, 0.2, 0.94}, 0.08, g.ink);
             g.fillPoly({0.22, 0.1, 0.86, 0.26, 0.22, 0.5}, g.ink);
         }},
        {"bolt", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.58, 0.04, 0.2, 0.56, 0.46, 0.56, 0.38, 0.96, 0.8, 0.4, 0.54, 0.4}, g.ink);
         }},
        {"film", [](const Pen& g, const Rgba*) {
             g.box(0.06, 0.2, 0.64, 0.6, 0.08, g.ink);
             g.fillPoly({0.72, 0.5, 0.96, 0.28, 0.96, 0.72}, g.ink);
         }},
        {"dots", [](const Pen& g, const Rgba*) {
             for (int i = 0; i < 3; ++i) g.disc(0.2 + 0.3 * i, 0.5, 0.1, g.ink);
         }},
        {"brush", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.78, 0.06, 0.94, 0.22, 0.5, 0.62, 0.38, 0.5}, g.ink);
             auto tip = Painter::ellipse(g.X(0.3), g.Y(0.7), 0.2 * g.s, 0.16 * g.s);
             g.p.fill(tip, Paint::solid(shade(g.ink, 0.7)));
         }},
        {"bucket", [](const Pen& g, const Rgba*) {
             g.fillPoly({0.2, 0.3, 0.7, 0.3, 0.64, 0.9, 0.26, 0.9}, g.ink);
             // Centre 0.45 and radius 0.25 put the ends at 0.2 and 0.7, exactly the upper corners
             // of the body; move them together.
             g.arc(0.45, 0.3, 0.25, kPi, 2 * kPi, 0.06, g.ink);
             g.disc(0.84, 0.62, 0.1, shade(g.ink, 0.7));
         }},
        {"palette", [](const Pen& g, const Rgba*) {
             g.disc(0.5, 0.5, 0.44, g.ink);
             const Rgba dots[] = {{230, 60, 60, 255}, {250, 200, 40, 255}, {60, 170, 80, 255}, {50, 120, 220, 255}};
             // Spots alternate between two heights: u runs 0.3, 0.43, 0.56, 0.69 and v runs 0.32,
             // 0.42, 0.32, 0.42. Their colours ignore the ink.
             for (int i = 0; i < 4; ++i) g.disc(0.3 + 0.13 * i, 0.32 + (i % 2) * 0.1, 0.07, dots[i]);
         }},
        {"ads", [](const Pen& g, const Rgba*) {
             g.ring(0.5, 0.5, 0.4, 0.1, g.ink);
             // The ends lie about 0.4 from the centre, the ring's own radius, so the bar meets the
             // ring on both sides.
             g.line({0.22, 0.22, 0.78, 0.78}, 0.1, g.ink);
         }},
    };
    return table;
}

}  // namespace

// Returns false, with nothing painted, when the name is not in the table; names must match
// exactly, including case. A null ink asks for the glyph's default colours.
bool drawGlyph(Painter& painter, const std::string& name, double x, double y, double size, const Rgba* ink) {
    const auto found = glyphTable().find(name);
    if (found == glyphTable().end()) return false;
    Pen pen{painter, x, y, size, ink ? *ink : kWhite};
    // The raw pointer goes along with the pen because pen.ink alone cannot tell a missing ink from
    // a white one, and a coin without ink must be gold.
    found->second(pen, ink);
    return true;
}

// Reads the same table as drawGlyph, so each name returned can be drawn. The map keeps them sorted
// by name, and the caller gets its own copy.
std::vector<std::string> glyphNames() {
    std::vector<std::string> names;
    for (const auto& entry : glyphTable()) names.push_back(entry.first);
    return names;
}

}  // namespace assetgen
