/*
 * Draws filled and stroked AGG paths, and text turned into such paths, straight into an Image.
 * Callers work in points: fill and stroke flatten the curves, then render scales the result to
 * pixels and rasterises it in a solid colour or a gradient. Text gathers glyph outlines from
 * FreeType in one path and hands it to stroke and fill. The font path is global and read when a
 * thread first draws text, so it must be set before that.
 */
#include "Painter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

using PixelFormat = agg::pixfmt_rgba32_plain;
using RendererBase = agg::renderer_base<PixelFormat>;

agg::rgba8 toAgg(Rgba c) { return agg::rgba8(c.r, c.g, c.b, c.a); }

// Colours along the gradient line: each pixel centre is projected onto it.
class GradientSpan {
public:
    // Dividing the direction by its squared length makes the dot product in generate run from 0 at
    // the start point to 1 at the end. From x 0 to 10 points at scale 2, _dx is 20/400 = 0.05, so
    // pixel 9, centre 9.5, gets 0.475. Coinciding points give 0 throughout, the from colour.
    GradientSpan(const Paint& paint, double scale) : _paint(paint) {
        _x0 = paint.x0 * scale;
        _y0 = paint.y0 * scale;
        const double dx = (paint.x1 - paint.x0) * scale;
        const double dy = (paint.y1 - paint.y0) * scale;
        const double length2 = dx * dx + dy * dy;
        _dx = length2 > 0 ? dx / length2 : 0;
        _dy = length2 > 0 ? dy / length2 : 0;
    }
    // AGG's scanline renderer calls this before asking for spans, so it must exist even with
    // nothing to prepare.
    void prepare() {}
    void generate(agg::rgba8* span, int x, int y, unsigned len) {
        for (unsigned i = 0; i < len; ++i) {
            const double px = x + i + 0.5 - _x0;
            const double py = y + 0.5 - _y0;
            const double t = std::clamp(px * _dx + py * _dy, 0.0, 1.0);
            const auto mix = [t](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(std::lround(a + (b - a) * t));
            };
            span[i] = agg::rgba8(mix(_paint.from.r, _paint.to.r), mix(_paint.from.g, _paint.to.g),
                                 mix(_paint.from.b, _paint.to.b), mix(_paint.from.a, _paint.to.a));
        }
    }

private:
    Paint _paint;
    double _x0, _y0, _dx, _dy;
};

// One FreeType face per thread: faces must not be shared between threads.
std::string g_fontPath;

class Face {
public:
    Face() {
        if (FT_Init_FreeType(&_library) != 0) throw std::runtime_error("FreeType did not start");
        if (g_fontPath.empty() || FT_New_Face(_library, g_fontPath.c_str(), 0, &_face) != 0) {
            // The destructor does not run when the constructor throws, so the library is released
            // here.
            FT_Done_FreeType(_library);
            throw std::runtime_error("cannot open the frame text font '" + g_fontPath + "'");
        }
    }
    ~Face() {
        // The face goes first, because closing the library also frees its faces.
        FT_Done_Face(_face);
        FT_Done_FreeType(_library);
    }
    FT_Face get() const { return _face; }

private:
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

FT_Face threadFace() {
    // Opened on the first call in each thread; a font path set later has no effect on that thread.
    thread_local Face face;
    return face.get();
}

// Font units count y upwards and points count it downwards, hence the minus in py.
struct OutlineSink {
    agg::path_storage* path;
    double x, y, k;  // pen origin and font units to points
    double px(const FT_Vector* v) const { return x + v->x * k; }
    double py(const FT_Vector* v) const { return y - v->y * k; }
};

int moveTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    // FreeType does not announce the end of a contour, so each new one closes the last, and
    // layoutText closes the final one. A non-zero return would stop the decomposition.
    s->path->close_polygon();
    s->path->move_to(s->px(to), s->py(to));
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->path->line_to(s->px(to), s->py(to));
    return 0;
}
int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->path->curve3(s->px(c), s->py(c), s->px(to), s->py(to));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->path->curve4(s->px(c1), s->py(c1), s->px(c2), s->py(c2), s->px(to), s->py(to));
    return 0;
}

// Next code point of UTF-8 text; malformed bytes stand for themselves.
unsigned nextCodePoint(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = byte(i++);
    // The lead byte tells how many bytes follow. C3 A9 has one: 03 shifted up six bits and joined
    // with 29 gives E9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (byte(i++) & 0x3F);
    return cp;
}

// Lays the text out at 1 font unit = k points from pen origin (0, 0); returns its advance.
double layoutText(FT_Face face, const std::string& utf8, double k, agg::path_storage* path) {
    static const FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    double pen = 0;
    for (size_t i = 0; i < utf8.size();) {
        const FT_UInt index = FT_Get_Char_Index(face, nextCodePoint(utf8, i));
        // Unscaled loading keeps outline and advance in font units, so k alone sets the size. A
        // glyph that fails to load is left out and takes no width.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        // With a null path the call only measures.
        if (path && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            OutlineSink sink{path, pen, 0, k};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
            path->close_polygon();
        }
        pen += face->glyph->advance.x * k;
    }
    return pen;
}

}  // namespace

void Painter::setFontPath(const std::string& path) { g_fontPath = path; }

template <typename Source>
void Painter::render(Source& source, const Paint& paint) {
    // Wraps the image's own memory, so shapes are blended onto what is already drawn.
    agg::rendering_buffer buffer(_image.pixels.data(), _image.width, _image.height, _image.width * 4);
    PixelFormat pixels(buffer);
    RendererBase base(pixels);
    // Kept per thread: making them afresh for every shape cost more than the drawing itself.
    thread_local agg::rasterizer_scanline_aa<> rasterizer;
    thread_local agg::scanline_u8 scanline;
    // The rasteriser may still hold the last shape drawn on this thread.
    rasterizer.reset();
    rasterizer.reset_clipping();
    agg::trans_affine toPixels = agg::trans_affine_scaling(_scale);
    agg::conv_transform<Source> transformed(source, toPixels);
    rasterizer.add_path(transformed);
    if (!paint.gradient) {
        agg::render_scanlines_aa_solid(rasterizer, scanline, base, toAgg(paint.from));
        return;
    }
    agg::span_allocator<agg::rgba8> allocator;
    GradientSpan span(paint, _scale);
    agg::render_scanlines_aa(rasterizer, scanline, base, allocator, span);
}

void Painter::fill(agg::path_storage& path, const Paint& paint) {
    agg::conv_curve<agg::path_storage> curves(path);
    render(curves, paint);
}

void Painter::stroke(agg::path_storage& path, double width, const Paint& paint) {
    agg::conv_curve<agg::path_storage> curves(path);
    // Curves are flattened first, since the stroker works on straight segments. The width is in
    // points, as render scales the finished outline.
    agg::conv_stroke<agg::conv_curve<agg::path_storage>> outline(curves);
    outline.width(width);
    outline.line_join(agg::round_join);
    outline.line_cap(agg::round_cap);
    render(outline, paint);
}

void Painter::text(const std::string& utf8, double cx, double cy, double capHeight, double maxWidth,
                   const Paint& paint, double outline, Rgba outlineColour) {
    FT_Face face = threadFace();
    // Cap height of the face, from its "H"; 70 % of the em when it has none.
    double capUnits = face->units_per_EM * 0.7;
    const FT_UInt h = FT_Get_Char_Index(face, 'H');
    if (h != 0 && FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        if (box.yMax > 0) capUnits = static_cast<double>(box.yMax);
    }
    double k = capHeight / capUnits;
    const double advance = layoutText(face, utf8, k, nullptr);
    // Height shrinks along with width: text 120 wide under a limit of 100 has its cap height cut
    // from 12 to 10. A limit of zero or less means none.
    if (maxWidth > 0 && advance > maxWidth) k *= maxWidth / advance;
    agg::path_storage path;
    const double width = layoutText(face, utf8, k, &path);
    // Puts the baseline half the final cap height below cy, so capitals are centred on it;
    // descenders do not count.
    agg::trans_affine place = agg::trans_affine_translation(cx - width / 2, cy + capUnits * k / 2);
    path.transform(place);
    // A stroke lies half on either side of the edge, so the width is doubled to leave the full
    // outline outside; the fill must follow to cover the inner half.
    if (outline > 0) stroke(path, outline * 2, Paint::solid(outlineColour));
    fill(path, paint);
}

agg::path_storage Painter::roundedRect(double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    agg::rounded_rect shape(x, y, x + w, y + h, r);
    shape.normalize_radius();
    // Arcs are split in points, before render enlarges them, so finer steps are needed to keep
    // them smooth.
    shape.approximation_scale(8);
    agg::path_storage path;
    path.concat_path(shape);
    return path;
}

agg::path_storage Painter::ellipse(double cx, double cy, double rx, double ry) {
    agg::ellipse shape(cx, cy, rx, ry, 96);
    agg::path_storage path;
    path.concat_path(shape);
    return path;
}

}  // namespace assetgen
