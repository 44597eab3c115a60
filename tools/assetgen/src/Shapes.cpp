/*
 * Draws one manifest frame into a picture by looking up its shape name in a table and running the
 * matching function. That function gets a context joining the frame's settings, the palette and
 * the painter with the box to draw in, measured in points with y growing downward. Shapes paint
 * back to front, so the order of fills within a function matters. A glyph and text are then laid
 * over the result in the same way for every shape. Unknown shapes, glyphs and colours end in a
 * ManifestError naming the frame's place in the manifest.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "Glyphs.h"
#include "Painter.h"

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

// Below 1 the factor scales towards black, above 1 it moves each colour channel that share of the
// way to white; alpha is kept. With 1.25 a channel of 141 becomes 141 + 114 * 0.25 = 169.5, stored
// as 170; with 0.7 it becomes 99.
Rgba shade(Rgba c, double f) {
    const auto ch = [f](uint8_t v) {
        const double out = f < 1 ? v * f : v + (255 - v) * (f - 1);
        return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0, 255.0)));
    };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Everything a shape needs: the frame, its settings resolved against the palette, and the painter.
struct Ctx {
    // These are references, so a context must not outlive the drawFrame call that makes it.
    // drawFrame fills the members by position, which ties their order to that initialiser.
    const FrameSpec& f;
    const Manifest& m;
    Painter& p;
    double x, y, w, h;  // the shape's box in points (the frame less its padding)

    // Gives one flat colour: of a gradient "A>B" only A is taken, so shapes that shade a base
    // colour still accept a gradient fill.
    Rgba colour(const std::string& key, Rgba fallback) const {
        if (!f.has(key)) return fallback;
        const std::string text = f.get(key);
        return named(text.substr(0, text.find('>')));
    }
    Rgba named(const std::string& text) const {
        try {
            return m.colour(text);
        } catch (const ManifestError& e) {
            throw ManifestError(f.where + ": " + e.what());
        }
    }
    // A paint over the box: "A>B" is a gradient (top to bottom, or left to right with dir=h).
    Paint paint(const std::string& key, Rgba fallback) const {
        if (!f.has(key)) return Paint::solid(fallback);
        const std::string text = f.get(key);
        const size_t arrow = text.find('>');
        if (arrow == std::string::npos) return Paint::solid(named(text));
        const Rgba a = named(text.substr(0, arrow));
        const Rgba b = named(text.substr(arrow + 1));
        // The gradient spans the whole box, not the path being filled, so two parts of a shape
        // filled with the same paint join without a step.
        if (f.get("dir") == "h") return Paint::linear(a, b, x, y, x + w, y);
        return Paint::linear(a, b, x, y, x, y + h);
    }
    double num(const std::string& key, double fallback) const { return f.number(key, fallback); }
    double line() const { return num("line", 1); }
    // Strokes the path itself, so half the line falls outside the shape; pad makes room for it.
    void outline(agg::path_storage& path) const {
        if (f.has("edge")) p.stroke(path, line(), Paint::solid(colour("edge", {})));
    }
};

const Rgba kWhite{255, 255, 255, 255};

void rect(const Ctx& c) {
    agg::path_storage path;
    path.move_to(c.x, c.y);
    path.line_to(c.x + c.w, c.y);
    path.line_to(c.x + c.w, c.y + c.h);
    path.line_to(c.x, c.y + c.h);
    path.close_polygon();
    c.p.fill(path, c.paint("fill", kWhite));
    if (!c.f.has("edge")) return;
    const std::string sides = c.f.get("sides", "tblr");
    const double lw = c.line();
    const Paint edge = Paint::solid(c.colour("edge", {}));
    // Edges are filled bands inside the box rather than strokes, so the full line width stays in
    // the frame and each side can be left out alone.
    const auto band = [&](double x, double y, double w, double h) {
        agg::path_storage b;
        b.move_to(x, y);
        b.line_to(x + w, y);
        b.line_to(x + w, y + h);
        b.line_to(x, y + h);
        b.close_polygon();
        c.p.fill(b, edge);
    };
    if (sides.find('t') != std::string::npos) band(c.x, c.y, c.w, lw);
    if (sides.find('b') != std::string::npos) band(c.x, c.y + c.h - lw, c.w, lw);
    if (sides.find('l') != std::string::npos) band(c.x, c.y, lw, c.h);
    if (sides.find('r') != std::string::npos) band(c.x + c.w - lw, c.y, lw, c.h);
}

// Shared body of round, button and pill. A null lip means no rim, and the pointer is used only
// during the call. The rim takes 8 percent of the height but at least 1 point: 4 at a height of
// 50, 1 at a height of 10.
void roundBox(const Ctx& c, double radius, const Paint& fill, const Rgba* lip, bool gloss) {
    const double lipHeight = lip ? std::max(1.0, c.h * 0.08) : 0;
    if (lip) {
        // The lip has the body's size but sits lipHeight lower, and must be painted first so that
        // the body leaves only its lower rim showing.
        auto under = Painter::roundedRect(c.x, c.y + lipHeight, c.w, c.h - lipHeight, radius);
        c.p.fill(under, Paint::solid(*lip));
    }
    auto body = Painter::roundedRect(c.x, c.y, c.w, c.h - lipHeight, radius);
    c.p.fill(body, fill);
    if (gloss) {
        // A box of 100 by 50 gives an inset of 4. The same amount comes off the radius, so the
        // highlight's corners follow the body's, and the clamp keeps small radii from going
        // negative.
        const double inset = std::max(1.0, std::min(c.w, c.h) * 0.08);
        auto shine = Painter::roundedRect(c.x + inset, c.y + inset * 0.6, c.w - 2 * inset,
                                          (c.h - lipHeight) * 0.42, std::max(0.0, radius - inset));
        c.p.fill(shine, Paint::linear(Rgba{255, 255, 255, 110}, Rgba{255, 255, 255, 10}, 0, c.y, 0,
                                      c.y + (c.h - lipHeight) * 0.45));
    }
    if (c.f.has("edge")) {
        // Pulling the path in by half the line keeps the stroke inside the box, where it encloses
        // the lip as well as the body.
        const double half = c.line() / 2;
        auto edge = Painter::roundedRect(c.x + half, c.y + half, c.w - 2 * half, c.h - 2 * half,
                                         std::max(0.0, radius - half));
        c.p.stroke(edge, c.line(), Paint::solid(c.colour("edge", {})));
    }
}

void round(const Ctx& c) {
    const Rgba lip = c.colour("lip", {});
    roundBox(c, c.num("radius", std::min(c.w, c.h) * 0.2), c.paint("fill", kWhite), c.f.has("lip") ? &lip : nullptr,
             c.f.get("gloss") == "1");
}

void button(const Ctx& c) {
    const Rgba base = c.colour("fill", Rgba{0, 141, 207, 255});
    // A plain fill gets a lighter top made from itself, while an explicit gradient is used as
    // given. The default 0, 141, 207 starts at 64, 170, 219.
    const Paint fill = c.f.get("fill").find('>') != std::string::npos
                           ? c.paint("fill", base)
                           : Paint::linear(shade(base, 1.25), base, 0, c.y, 0, c.y + c.h);
    const Rgba lip = c.f.has("lip") ? c.colour("lip", {}) : shade(base, 0.7);
    roundBox(c, c.num("radius", c.h * 0.25), fill, &lip, c.f.get("gloss", "1") == "1");
}

void pill(const Ctx& c) {
    const Rgba lip = c.colour("lip", {});
    roundBox(c, std::min(c.w, c.h) / 2, c.paint("fill", kWhite), c.f.has("lip") ? &lip : nullptr,
             c.f.get("gloss") == "1");
}

void circle(const Ctx& c) {
    auto disc = Painter::ellipse(c.x + c.w / 2, c.y + c.h / 2, c.w / 2, c.h / 2);
    c.p.fill(disc, c.paint("fill", kWhite));
    if (c.f.get("gloss") == "1") {
        auto shine = Painter::ellipse(c.x + c.w / 2, c.y + c.h * 0.3, c.w * 0.34, c.h * 0.18);
        c.p.fill(shine, Paint::solid(Rgba{255, 255, 255, 90}));
    }
    if (c.f.has("edge")) {
        const double half = c.line() / 2;
        auto edge = Painter::ellipse(c.x + c.w / 2, c.y + c.h / 2, c.w / 2 - half, c.h / 2 - half);
        c.p.stroke(edge, c.line(), Paint::solid(c.colour("edge", {})));
    }
}

// The fill setting colours the line here, whereas frame takes its line from edge and draws it even
// when edge is not set.
void ring(const Ctx& c) {
    const double half = c.line() / 2;
    auto edge = Painter::ellipse(c.x + c.w / 2, c.y + c.h / 2, c.w / 2 - half, c.h / 2 - half);
    c.p.stroke(edge, c.line(), c.paint("fill", kWhite));
}

void frame(const Ctx& c) {
    const double radius = c.num("radius", std::min(c.w, c.h) * 0.15);
    if (c.f.has("fill")) {
        auto body = Painter::roundedRect(c.x, c.y, c.w, c.h, radius);
        c.p.fill(body, c.paint("fill", kWhite));
    }
    const double half = c.line() / 2;
    auto edge = Painter::roundedRect(c.x + half, c.y + half, c.w - 2 * half, c.h - 2 * half,
                                     std::max(0.0, radius - half));
    c.p.stroke(edge, c.line(), Paint::solid(c.colour("edge", kWhite)));
}

// Draws nothing, because decorate paints the glyph for this shape and takes its colour from fill
// when that is set.
void glyphOnly(const Ctx&) {}

void corner(const Ctx& c) {
    // The quarter of a rounded box whose radius is the frame: the box's inside lies toward the centre.
    const std::string at = c.f.get("at", "bl");
    // The arc's centre is the box corner opposite the named one. For bl that is the top right, and
    // the sweep from half pi to pi runs from the bottom right to the top left, bulging towards the
    // bottom left because y grows downward.
    const bool left = at.find('l') != std::string::npos;
    const bool bottom = at.find('b') != std::string::npos;
    const double cx = left ? c.x + c.w : c.x;
    const double cy = bottom ? c.y : c.y + c.h;
    const double a0 = bottom ? (left ? 0.5 : 0.0) * kPi : (left ? 1.0 : 1.5) * kPi;
    agg::path_storage path;
    path.move_to(cx, cy);
    const int steps = 32;
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + (kPi / 2) * i / steps;
        path.line_to(cx + std::cos(a) * c.w, cy + std::sin(a) * c.h);
    }
    path.close_polygon();
    c.p.fill(path, c.paint("fill", kWhite));
}

void end(const Ctx& c) {
    const bool left = c.f.get("at", "l") == "l";
    // The whole ellipse is drawn about the middle of one side with the full width as its radius;
    // without pad, the picture's border cuts it to a half.
    agg::path_storage path = Painter::ellipse(left ? c.x + c.w : c.x, c.y + c.h / 2, c.w, c.h / 2);
    c.p.fill(path, c.paint("fill", kWhite));
}

void tri(const Ctx& c) {
    // The paint reads dir as well: dir=h matches no direction here, so it gives an upward triangle
    // whose gradient runs left to right.
    const std::string dir = c.f.get("dir", "up");
    agg::path_storage path;
    if (dir == "down") {
        path.move_to(c.x, c.y), path.line_to(c.x + c.w, c.y), path.line_to(c.x + c.w / 2, c.y + c.h);
    } else if (dir == "left") {
        path.move_to(c.x + c.w, c.y), path.line_to(c.x + c.w, c.y + c.h), path.line_to(c.x, c.y + c.h / 2);
    } else if (dir == "right") {
        path.move_to(c.x, c.y), path.line_to(c.x, c.y + c.h), path.line_to(c.x + c.w, c.y + c.h / 2);
    } else {
        path.move_to(c.x, c.y + c.h), path.line_to(c.x + c.w, c.y + c.h), path.line_to(c.x + c.w / 2, c.y);
    }
    path.close_polygon();
    c.p.fill(path, c.paint("fill", kWhite));
}

// A small fixed generator so that the scribbles are the same on every run and machine.
struct Lcg {
    uint32_t state;
    double next() {
        // The unsigned product wraps modulo 2^32, which the sequence relies on. Dropping the low 8
        // bits leaves 24, and dividing by 2^24 gives 0 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

void scribble(const Ctx& c) {
    rect(c);
    Lcg rng{static_cast<uint32_t>(c.num("seed", 7))};
    const Rgba ink = c.colour("ink", Rgba{0, 0, 0, 20});
    const int loops = static_cast<int>(c.num("loops", 26));
    // Each loop takes five numbers in a fixed order, so adding, removing or moving a draw changes
    // the scribbles that follow.
    for (int i = 0; i < loops; ++i) {
        const double cx = c.x + rng.next() * c.w;
        const double cy = c.y + rng.next() * c.h;
        const double r = (0.04 + rng.next() * 0.08) * std::max(c.w, c.h);
        agg::path_storage path;
        // Gives 2, 3 or 4 turns of 24 segments each, since next stays below 1. The drift then
        // slides the centre evenly along the path by at most half the radius, spreading the turns
        // apart.
        const int turns = 2 + static_cast<int>(rng.next() * 3);
        const double drift = (rng.next() - 0.5) * r;
        for (int k = 0; k <= turns * 24; ++k) {
            const double a = k * 2 * kPi / 24;
            const double px = cx + std::cos(a) * r + drift * k / (turns * 24.0);
            const double py = cy + std::sin(a) * r * 0.6;
            if (k == 0) path.move_to(px, py);
            else path.line_to(px, py);
        }
        c.p.stroke(path, std::max(0.6, c.h * 0.004), Paint::solid(ink));
    }
}

void ribbon(const Ctx& c) {
    // At 200 by 40 the notch is min(24, 20) = 20 and the fold 7.2. The tails hang 7.2 lower and
    // reach 40 in from each end, while the middle runs from 24 to 176 and is painted last to cover
    // their inner ends.
    const double notch = std::min(c.w * 0.12, c.h * 0.5);
    const double fold = c.h * 0.18;
    const Rgba base = c.colour("fill", Rgba{220, 50, 60, 255});
    const Rgba dark = shade(base, 0.65);
    agg::path_storage left, right, body;
    left.move_to(c.x, c.y + fold), left.line_to(c.x + notch * 2, c.y + fold);
    left.line_to(c.x + notch * 2, c.y + c.h), left.line_to(c.x, c.y + c.h), left.line_to(c.x + notch, c.y + fold + (c.h - fold) / 2);
    left.close_polygon();
    right.move_to(c.x + c.w, c.y + fold), right.line_to(c.x + c.w - notch * 2, c.y + fold);
    right.line_to(c.x + c.w - notch * 2, c.y + c.h), right.line_to(c.x + c.w, c.y + c.h);
    right.line_to(c.x + c.w - notch, c.y + fold + (c.h - fold) / 2);
    right.close_polygon();
    c.p.fill(left, Paint::solid(dark));
    c.p.fill(right, Paint::solid(dark));
    auto middle = Painter::roundedRect(c.x + notch * 1.2, c.y, c.w - notch * 2.4, c.h - fold, c.h * 0.08);
    c.p.fill(middle, Paint::linear(shade(base, 1.2), base, 0, c.y, 0, c.y + c.h - fold));
}

void burst(const Ctx& c) {
    const int rays = static_cast<int>(c.num("rays", 16));
    const Rgba ray = c.colour("fill", Rgba{255, 240, 160, 200});
    const double cx = c.x + c.w / 2, cy = c.y + c.h / 2;
    // Rays and gaps are equally wide: with 16 rays one starts every 22.5 degrees and spans 11.25.
    // A count of 0 or less skips the loop, so the divisions by rays are not reached.
    for (int i = 0; i < rays; ++i) {
        const double a0 = 2 * kPi * i / rays;
        const double a1 = a0 + kPi / rays;
        agg::path_storage path;
        path.move_to(cx, cy);
        path.line_to(cx + std::cos(a0) * c.w / 2, cy + std::sin(a0) * c.h / 2);
        path.line_to(cx + std::cos(a1) * c.w / 2, cy + std::sin(a1) * c.h / 2);
        path.close_polygon();
        Rgba faded = ray;
        faded.a = 0;
        c.p.fill(path, Paint::linear(ray, faded, cx, cy, cx + std::cos(a0) * c.w / 2, cy + std::sin(a0) * c.h / 2));
    }
}

void bubble(const Ctx& c) {
    const double tail = c.h * 0.22;
    auto body = Painter::roundedRect(c.x, c.y, c.w, c.h - tail, c.num("radius", (c.h - tail) * 0.3));
    agg::path_storage point;
    // The tail starts 1 point above the body's lower edge, so the two fills overlap and leave no
    // seam.
    point.move_to(c.x + c.w * 0.18, c.y + c.h - tail - 1);
    point.line_to(c.x + c.w * 0.36, c.y + c.h - tail - 1);
    point.line_to(c.x + c.w * 0.14, c.y + c.h);
    point.close_polygon();
    const Paint fill = c.paint("fill", kWhite);
    c.p.fill(body, fill);
    c.p.fill(point, fill);
    c.outline(body);
}

void tile(const Ctx& c) {
    const Rgba base = c.colour("fill", Rgba{250, 244, 225, 255});
    const double r = std::min(c.w, c.h) * 0.16;
    // The face ends at 90 percent of the height and this darker shape reaches 100, which leaves a
    // rim of a tenth.
    auto under = Painter::roundedRect(c.x, c.y + c.h * 0.08, c.w, c.h * 0.92, r);
    c.p.fill(under, Paint::solid(shade(base, 0.72)));
    auto face = Painter::roundedRect(c.x, c.y, c.w, c.h * 0.9, r);
    c.p.fill(face, Paint::linear(shade(base, 1.15), base, 0, c.y, 0, c.y + c.h * 0.9));
    c.outline(face);
}

void arrowbar(const Ctx& c) {
    // On a long bar the point is half the height, which makes its slopes 45 degrees; the 0.45
    // limit keeps a straight part when the box is narrow.
    const double point = std::min(c.w * 0.45, c.h * 0.5);
    agg::path_storage path;
    path.move_to(c.x, c.y);
    path.line_to(c.x + c.w - point, c.y);
    path.line_to(c.x + c.w, c.y + c.h / 2);
    path.line_to(c.x + c.w - point, c.y + c.h);
    path.line_to(c.x, c.y + c.h);
    path.close_polygon();
    c.p.fill(path, c.paint("fill", kWhite));
    c.outline(path);
}

void tear(const Ctx& c) {
    Lcg rng{static_cast<uint32_t>(c.num("seed", 3))};
    agg::path_storage path;
    path.move_to(c.x, c.y);
    path.line_to(c.x + c.w, c.y);
    const int teeth = static_cast<int>(c.num("teeth", 24));
    // Runs from right to left to carry on from the top right corner. Even teeth reach 0.999 of the
    // height, odd ones a random part of that from 0.55 up. A depth is drawn for even teeth too, so
    // they also advance the generator.
    for (int i = teeth; i >= 0; --i) {
        const double depth = 0.55 + 0.45 * rng.next();
        path.line_to(c.x + c.w * i / teeth, c.y + c.h * (i % 2 == 0 ? 1.0 : depth) * 0.999);
    }
    path.close_polygon();
    c.p.fill(path, c.paint("fill", kWhite));
    c.outline(path);
}

void glow(const Ctx& c) {
    const Rgba centre = c.colour("fill", kWhite);
    const int rings = 24;
    // The largest disc comes first and the smaller ones add up on top, so the centre grows denser.
    // For an opaque colour the outermost disc has alpha 0, the one at t = 0.5 has 22 and the
    // innermost 82.
    for (int i = rings; i >= 1; --i) {
        const double t = static_cast<double>(i) / rings;
        Rgba ringColour = centre;
        ringColour.a = static_cast<uint8_t>(std::lround(centre.a * (1 - t) * (1 - t) * 0.35));
        auto disc = Painter::ellipse(c.x + c.w / 2, c.y + c.h / 2, c.w / 2 * t, c.h / 2 * t);
        c.p.fill(disc, Paint::solid(ringColour));
    }
}

void brushStroke(const Ctx& c) {
    const Rgba ink = c.colour("fill", Rgba{0, 141, 207, 255});
    agg::path_storage path;
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // Half the line's width is 0.275 of the height, so starting 0.3 in from each end leaves
        // room for it. With the wave of 0.12 the stroke covers about 0.105 to 0.895 of the height.
        const double px = c.x + c.h * 0.3 + t * (c.w - c.h * 0.6);
        const double py = c.y + c.h * (0.5 + 0.12 * std::sin(t * kPi * 2));
        if (i == 0) path.move_to(px, py);
        else path.line_to(px, py);
    }
    c.p.stroke(path, c.h * 0.55, Paint::solid(ink));
}

void pattern(const Ctx& c) {
    rect(c);
    Lcg rng{static_cast<uint32_t>(c.num("seed", 11))};
    const Rgba ink = c.colour("ink", Rgba{0, 0, 0, 60});
    // Lengths run from 5 to 15 percent of the width, and each line rises or falls by at most half
    // its length.
    for (int i = 0; i < 60; ++i) {
        const double px = c.x + rng.next() * c.w, py = c.y + rng.next() * c.h;
        const double len = (0.05 + rng.next() * 0.1) * c.w;
        agg::path_storage path;
        path.move_to(px, py);
        path.line_to(px + len, py + len * (rng.next() - 0.5));
        c.p.stroke(path, 0.6, Paint::solid(ink));
    }
}

using ShapeFn = std::function<void(const Ctx&)>;

// The keys are the manifest's shape names; a new shape must be entered here for drawFrame to find
// it.
const std::map<std::string, ShapeFn>& shapeTable() {
    static const std::map<std::string, ShapeFn> table = {
        {"rect", rect},     {"round", round},       {"button", button},   {"pill", pill},
        {"circle", circle}, {"ring", ring},         {"frame", frame},     {"glyph", glyphOnly},
        {"corner", corner}, {"end", end},           {"tri", tri},         {"scribble", scribble},
        {"ribbon", ribbon}, {"burst", burst},       {"bubble", bubble},   {"tile", tile},
        {"arrowbar", arrowbar}, {"tear", tear},     {"glow", glow},       {"stroke", brushStroke},
        {"pattern", pattern},
    };
    return table;
}

std::vector<double> parseInsets(const FrameSpec& f) {
    std::vector<double> values;
    std::stringstream in(f.get("inset"));
    std::string part;
    while (std::getline(in, part, ',')) values.push_back(std::strtod(part.c_str(), nullptr));
    if (values.size() == 1) values.assign(4, values[0]);
    // A single number stands for all four sides by now; two or three numbers are refused rather
    // than guessed at.
    if (values.size() != 4) throw ManifestError(f.where + ": inset needs one or four numbers");
    return values;
}

// Nine-slice frames must leave a middle to stretch, and their rounded corners must lie inside the
// caps, or stretching would smear the corners.
void checkInsets(const FrameSpec& f) {
    if (!f.has("inset")) return;
    const std::vector<double> in = parseInsets(f);  // left, top, right, bottom
    // Insets that just meet also fail: 20 + 20 on a width of 40 leaves nothing to stretch, while
    // 20 + 19 passes.
    if (in[0] + in[2] >= f.width || in[1] + in[3] >= f.height)
        throw ManifestError(f.where + ": " + f.name + " leaves no middle inside its insets");
    // -1 marks a radius not given, so only one written in the manifest is tested, not a shape's
    // default. Pill is exempt because it takes its radius from the box and ignores the setting.
    const double radius = f.number("radius", -1);
    const double smallest = *std::min_element(in.begin(), in.end());
    if (radius > 0 && radius > smallest + 0.01 && f.shape != "pill")
        throw ManifestError(f.where + ": " + f.name + " has corners larger than its insets");
}

void decorate(const Ctx& c) {
    if (c.f.has("glyph")) {
        const double size = std::min(c.w, c.h) * c.num("gsize", 0.62);
        const Rgba ink = c.colour("ink", kWhite);
        const Rgba* inkPtr = c.f.has("ink") ? &ink : nullptr;
        if (c.f.shape == "glyph" && c.f.has("fill")) {
            // Static so that the pointer stays valid after this block, up to drawGlyph below;
            // thread_local so that threads do not overwrite each other's colour. For the glyph
            // shape, fill wins over ink.
            static thread_local Rgba fillInk;
            fillInk = c.colour("fill", kWhite);
            inkPtr = &fillInk;
        }
        // The gx and gy settings shift the glyph from the centre by fractions of the box. In a box
        // of 100 by 50 the default size is 31, placed 34.5 in and 9.5 down.
        const double gx = c.x + (c.w - size) / 2 + c.num("gx", 0) * c.w;
        const double gy = c.y + (c.h - size) / 2 + c.num("gy", 0) * c.h;
        if (!drawGlyph(c.p, c.f.get("glyph"), gx, gy, size, inkPtr))
            throw ManifestError(c.f.where + ": unknown glyph '" + c.f.get("glyph") + "'");
    }
    if (c.f.has("text")) {
        const double cap = c.num("tsize", c.h * 0.36);
        const Rgba colour = c.colour("tcolour", kWhite);
        const double outline = c.num("toutline", 0);
        c.p.text(c.f.get("text"), c.x + c.w / 2, c.y + c.h * c.num("ty", 0.5), cap, c.w * 0.86,
                 Paint::solid(colour), outline, c.colour("tedge", Rgba{0, 0, 0, 160}));
    }
}

}  // namespace

int pixelSize(double points, double scale) { return std::max(1, static_cast<int>(std::lround(points * scale))); }

Image drawFrame(const FrameSpec& frame, const Manifest& manifest, double scale) {
    const auto shape = shapeTable().find(frame.shape);
    if (shape == shapeTable().end()) throw ManifestError(frame.where + ": unknown shape '" + frame.shape + "'");
    checkInsets(frame);
    const int pw = pixelSize(frame.width, scale);
    const int ph = pixelSize(frame.height, scale);
    Image image(pw, ph);
    // Drawn in points across the rounded pixel size, so that the art fills the picture exactly.
    Painter painter(image, scale);
    const double pad = frame.number("pad", 0);
    // 33 points at a scale of 1.5 are 49.5 pixels, rounded to 50, so the art is laid out on 33.33
    // points rather than 33.
    const double w = pw / scale, h = ph / scale;
    Ctx ctx{frame, manifest, painter, pad, pad, w - 2 * pad, h - 2 * pad};
    shape->second(ctx);
    // Must follow the shape, or the shape's fill would cover the glyph and text.
    decorate(ctx);
    return image;
}

}  // namespace assetgen
