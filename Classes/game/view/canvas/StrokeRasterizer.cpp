#include "game/view/canvas/StrokeRasterizer.h"

#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/view/canvas/AggMaxAlpha.h"

namespace {

using SolidFormat = agg::pixfmt_alpha_blend_rgba<agg::blender_rgba_pre<agg::rgba8, agg::order_rgba>, agg::rendering_buffer>;
using MaxAlphaFormat =
    agg::pixfmt_custom_blend_rgba<agg::comp_op_adaptor_rgba_pre<agg::rgba8, agg::order_rgba>, agg::rendering_buffer>;

// Above this width in pixels the packed scanline container is faster; both give the same pixels.
constexpr double kPackedScanlineWidth = 4.0;

// A run of the stroke path's vertices as an AGG vertex source.
class PathRange {
public:
    PathRange(const agg::path_storage& path, unsigned begin, unsigned end)
        : m_path(path), m_begin(begin), m_end(end) {}
    void rewind(unsigned) { m_index = m_begin; }
    unsigned vertex(double* x, double* y) {
        return m_index < m_end ? m_path.vertex(m_index++, x, y) : static_cast<unsigned>(agg::path_cmd_stop);
    }

private:
    const agg::path_storage& m_path;
    unsigned m_begin;
    unsigned m_end;
    unsigned m_index = 0;
};

// Cuts the segment from a to b down to the part inside the box (min x, min y, max x, max y); false
// when none of it is inside. Ends inside the box are left exactly as they were.
bool clipSegment(const double box[4], double a[2], double b[2]) {
    if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1]))
        return false;
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a[0] - box[0], box[2] - a[0], a[1] - box[1], box[3] - a[1]};
    double t0 = 0;
    double t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const double ax = a[0];
    const double ay = a[1];
    if (t1 < 1) {
        b[0] = ax + t1 * dx;
        b[1] = ay + t1 * dy;
    }
    if (t0 > 0) {
        a[0] = ax + t0 * dx;
        a[1] = ay + t0 * dy;
    }
    return true;
}

}  // namespace

StrokeRasterizer::~StrokeRasterizer() { free(m_buffer); }

bool StrokeRasterizer::init(int pixelWidth, int pixelHeight, int uploadWidth, int uploadHeight, int allocWidth,
                            int allocHeight) {
    free(m_buffer);
    m_buffer = nullptr;
    m_rasterizer.reset();
    m_pieces.clear();
    m_path.remove_all();
    if (pixelWidth <= 0 || pixelHeight <= 0 || uploadWidth < pixelWidth || uploadHeight < pixelHeight ||
        allocWidth < uploadWidth || allocHeight < uploadHeight) {
        return false;
    }
    m_buffer = static_cast<unsigned char*>(calloc(static_cast<size_t>(allocWidth) * static_cast<size_t>(allocHeight), 4));
    if (!m_buffer) return false;
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
    m_uploadWidth = uploadWidth;
    m_uploadHeight = uploadHeight;
    // Rows are as far apart as the upload takes them, so a band of rows goes to GL as it lies.
    m_renderingBuffer.attach(m_buffer, static_cast<unsigned>(pixelWidth), static_cast<unsigned>(pixelHeight),
                             uploadWidth * 4);
    // Outlines are clipped to the canvas: what lies outside is neither rendered nor uploaded.
    m_rasterizer.clip_box(0, 0, pixelWidth, pixelHeight);
    resetDirtyRect();
    return true;
}

// The margin keeps every cut end, with its round cap, out of sight: what is cut off could not have
// touched the buffer either.
void StrokeRasterizer::outlineBox(double width, double box[4]) const {
    const double margin = std::fabs(width) + 4;
    box[0] = -margin;
    box[1] = -margin;
    box[2] = m_pixelWidth + margin;
    box[3] = m_pixelHeight + margin;
}

void StrokeRasterizer::addStroke(const std::vector<cocos2d::Vec2>& points, float scale, double width) {
    if (points.size() < 2 || !m_buffer) return;
    double box[4];
    outlineBox(width, box);
    const double s = scale;
    bool joined = false;
    double last[2] = {0, 0};
    for (size_t i = 1; i < points.size(); ++i) {
        double from[2] = {static_cast<double>(points[i - 1].x) * s, static_cast<double>(points[i - 1].y) * s};
        double to[2] = {static_cast<double>(points[i].x) * s, static_cast<double>(points[i].y) * s};
        if (!clipSegment(box, from, to)) {
            joined = false;
            continue;
        }
        // A segment that was cut where it left the box starts a new part where it comes back.
        if (joined && (from[0] != last[0] || from[1] != last[1])) joined = false;
        if (!joined) m_path.move_to(from[0], from[1]);
        addSegment(from, to, width);
        last[0] = to[0];
        last[1] = to[1];
        joined = true;
    }
}

// A piece of 256 vertices, each segment cut to the buffer's neighbourhood, stays far below the
// rasteriser's cell limit. A full piece's last stretch, a little longer than the width, is
// drawn again at the start of the next piece: every pixel near the seam then lies wholly within one
// piece's round join and caps, so gathering the pieces gives what one pass would.
void StrokeRasterizer::addSegment(const double from[2], const double to[2], double width) {
    const unsigned total = m_path.total_vertices();
    const bool full = m_pieces.empty() || m_pieces.back().width != width ||
                      m_pieces.back().end - m_pieces.back().begin >= kPiecePoints;
    if (full) {
        // The move-to just added (if any) opens the new piece.
        const bool opened = total > 0 && agg::is_move_to(m_path.command(total - 1));
        const unsigned begin = opened ? total - 1 : total;
        const bool continued = !opened && !m_pieces.empty() && m_pieces.back().width == width;
        if (!m_pieces.empty()) m_pieces.back().end = begin;
        m_pieces.push_back(Piece{begin, begin, width});
        if (continued) {
            repeatSeam(total, width);
        } else if (!opened) {
            m_path.move_to(from[0], from[1]);
        }
    }
    m_path.line_to(to[0], to[1]);
    m_pieces.back().end = m_path.total_vertices();
}

// Copies the vertices before `end` that lie within the seam's length of it (along the path, within
// the same sub-path) to the end of the path, the first as a move-to.
void StrokeRasterizer::repeatSeam(unsigned end, double width) {
    const double seam = std::fabs(width) + 3;
    unsigned first = end - 1;
    double length = 0;
    double x = 0;
    double y = 0;
    m_path.vertex(first, &x, &y);
    while (first > 0 && length < seam && end - first < kPiecePoints / 2 &&
           !agg::is_move_to(m_path.command(first))) {
        double px = 0;
        double py = 0;
        m_path.vertex(first - 1, &px, &py);
        length += std::hypot(x - px, y - py);
        x = px;
        y = py;
        --first;
    }
    m_path.move_to(x, y);
    for (unsigned i = first + 1; i < end; ++i) {
        m_path.vertex(i, &x, &y);
        m_path.line_to(x, y);
    }
}

void StrokeRasterizer::addPiece(const Piece& piece) {
    PathRange range(m_path, piece.begin, piece.end);
    agg::conv_stroke<PathRange> stroke(range);
    stroke.width(piece.width);
    stroke.line_cap(agg::round_cap);
    stroke.line_join(agg::round_join);
    m_rasterizer.add_path(stroke);
}

void StrokeRasterizer::addDots(const std::vector<cocos2d::Vec2>& centres, float scale, double width) {
    if (!m_buffer) return;
    double box[4];
    outlineBox(width, box);
    for (const cocos2d::Vec2& centre : centres) {
        const double x = scale * centre.x;
        const double y = scale * centre.y;
        if (!(x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3])) continue;
        agg::ellipse dot(x, y, width / 2, width / 2);
        m_rasterizer.add_path(dot);
    }
}

agg::rgba8 StrokeRasterizer::strokeColor(unsigned rgb565, float opacity) {
    if (rgb565 == 0xFFFF) return agg::rgba8(255, 255, 255, 255);
    const auto r = static_cast<agg::int8u>((rgb565 >> 8) & 0xF8);
    const auto g = static_cast<agg::int8u>((rgb565 >> 3) & 0xFC);
    const auto b = static_cast<agg::int8u>((rgb565 << 3) & 0xF8);
    const int alpha = std::clamp(static_cast<int>(opacity * 255), 0, 255);
    return agg::rgba8(r, g, b, static_cast<agg::int8u>(alpha));
}

void StrokeRasterizer::render(const agg::rgba8& colour, double width) {
    if (!m_buffer) {
        m_rasterizer.reset();
        m_pieces.clear();
        m_path.remove_all();
        return;
    }
    if (m_pieces.size() > 1 && colour.a == 255) {
        renderOpaquePieces(colour);
    } else {
        // Translucent pieces keep the stronger coverage where they meet, as one pass would; the dots
        // go with the first piece, so a stroke of one piece is one pass with its dots.
        for (size_t i = 0; i + 1 < m_pieces.size(); ++i) {
            addPiece(m_pieces[i]);
            renderPass(colour, width);
        }
        if (!m_pieces.empty()) addPiece(m_pieces.back());
        renderPass(colour, width);
    }
    m_pieces.clear();
    m_path.remove_all();
}

// Opaque pieces blended one over another would darken their soft edges where they meet: their
// coverage is gathered first, each pixel keeping the largest, then blended once.
void StrokeRasterizer::renderOpaquePieces(const agg::rgba8& colour) {
    m_coverage.resize(static_cast<size_t>(m_pixelWidth) * static_cast<size_t>(m_pixelHeight));
    m_coveredRows.assign(static_cast<size_t>(m_pixelHeight), CoveredRow{m_pixelWidth, 0});
    for (const Piece& piece : m_pieces) {
        addPiece(piece);
        gatherCoverage();
    }
    SolidFormat pixels(m_renderingBuffer);
    for (int y = 0; y < m_pixelHeight; ++y) {
        const CoveredRow& covered = m_coveredRows[static_cast<size_t>(y)];
        if (covered.begin >= covered.end) continue;
        agg::int8u* row = m_coverage.data() + static_cast<size_t>(y) * m_pixelWidth;
        int x = covered.begin;
        while (x < covered.end) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < covered.end && row[x]) ++x;
            pixels.blend_solid_hspan(start, y, static_cast<unsigned>(x - start), colour, row + start);
        }
        std::fill(row + covered.begin, row + covered.end, agg::int8u(0));
    }
}

void StrokeRasterizer::gatherCoverage() {
    calculateDirtyArea();
    if (!m_rasterizer.rewind_scanlines()) return;
    agg::scanline_u8 scanline;
    scanline.reset(m_rasterizer.min_x(), m_rasterizer.max_x());
    while (m_rasterizer.sweep_scanline(scanline)) {
        const int y = scanline.y();
        if (y < 0 || y >= m_pixelHeight) continue;
        agg::int8u* row = m_coverage.data() + static_cast<size_t>(y) * m_pixelWidth;
        CoveredRow& covered = m_coveredRows[static_cast<size_t>(y)];
        auto span = scanline.begin();
        for (unsigned n = scanline.num_spans(); n > 0; --n, ++span) {
            const int from = std::max(static_cast<int>(span->x), 0);
            const int to = std::min(span->x + static_cast<int>(span->len), m_pixelWidth);
            if (from >= to) continue;
            for (int x = from; x < to; ++x) row[x] = std::max(row[x], span->covers[x - span->x]);
            covered.begin = std::min(covered.begin, from);
            covered.end = std::max(covered.end, to);
        }
    }
    m_rasterizer.reset();
}

void StrokeRasterizer::renderPass(const agg::rgba8& colour, double width) {
    calculateDirtyArea();
    if (width > kPackedScanlineWidth) {
        renderWith<agg::scanline_p8>(colour);
    } else {
        renderWith<agg::scanline_u8>(colour);
    }
    m_rasterizer.reset();
}

template <class Scanline>
void StrokeRasterizer::renderWith(const agg::rgba8& colour) {
    Scanline scanline;
    if (colour.a == 255) {
        SolidFormat pixels(m_renderingBuffer);
        agg::renderer_base<SolidFormat> base(pixels);
        agg::render_scanlines_aa_solid(m_rasterizer, scanline, base, colour);
        return;
    }
    agg::rgba8 premultiplied = colour;
    premultiplied.premultiply();
    MaxAlphaFormat pixels(m_renderingBuffer, agg::comp_op_max_alpha);
    agg::renderer_base<MaxAlphaFormat> base(pixels);
    agg::render_scanlines_aa_solid(m_rasterizer, scanline, base, premultiplied);
}

void StrokeRasterizer::calculateDirtyArea() {
    if (m_rasterizer.min_x() > m_rasterizer.max_x()) return;
    m_dirty.minX = std::min(m_dirty.minX, static_cast<float>(std::max(m_rasterizer.min_x(), 0)));
    m_dirty.minY = std::min(m_dirty.minY, static_cast<float>(std::max(m_rasterizer.min_y(), 0)));
    m_dirty.maxX = std::max(m_dirty.maxX, static_cast<float>(std::min(m_uploadWidth, m_rasterizer.max_x())));
    m_dirty.maxY = std::max(m_dirty.maxY, static_cast<float>(std::min(m_uploadHeight, m_rasterizer.max_y())));
}

bool StrokeRasterizer::getDirtyBand(int& top, int& bottom) const {
    top = std::clamp(static_cast<int>(m_dirty.minY) - 1, 0, m_uploadHeight);
    bottom = std::clamp(static_cast<int>(m_dirty.maxY) + 1, 0, m_uploadHeight);
    return m_dirty.minY <= m_dirty.maxY && top < bottom;
}

void StrokeRasterizer::resetDirtyRect() {
    m_dirty.minX = static_cast<float>(m_uploadWidth);
    m_dirty.minY = static_cast<float>(m_uploadHeight);
    m_dirty.maxX = 0;
    m_dirty.maxY = 0;
}

void StrokeRasterizer::clearRows(int top, int bottom) {
    if (!m_buffer) return;
    top = std::max(top, 0);
    bottom = std::min(bottom, static_cast<int>(m_renderingBuffer.height()));
    if (top >= bottom) return;
    const auto stride = static_cast<size_t>(std::abs(m_renderingBuffer.stride()));
    std::memset(m_renderingBuffer.row_ptr(top), 0, static_cast<size_t>(bottom - top) * stride);
}

void StrokeRasterizer::clearBuffer() {
    if (!m_buffer) return;
    SolidFormat pixels(m_renderingBuffer);
    agg::renderer_base<SolidFormat> base(pixels);
    base.clear(agg::rgba8(0, 0, 0, 0));
}
