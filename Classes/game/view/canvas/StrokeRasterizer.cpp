#include "game/view/canvas/StrokeRasterizer.h"

#include <agg_ellipse.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/view/canvas/AggMaxAlpha.h"

namespace {

using SolidFormat = agg::pixfmt_alpha_blend_rgba<agg::blender_rgba_pre<agg::rgba8, agg::order_rgba>, agg::rendering_buffer>;
using MaxAlphaFormat =
    agg::pixfmt_custom_blend_rgba<agg::comp_op_adaptor_rgba_pre<agg::rgba8, agg::order_rgba>, agg::rendering_buffer>;

// Above this width in pixels the packed scanline container is faster; both give the same pixels.
constexpr double kPackedScanlineWidth = 4.0;

}  // namespace

StrokeRasterizer::~StrokeRasterizer() { free(m_buffer); }

bool StrokeRasterizer::init(int pixelWidth, int pixelHeight, int uploadWidth, int uploadHeight, int allocWidth,
                            int allocHeight) {
    free(m_buffer);
    m_buffer = nullptr;
    m_rasterizer.reset();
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
    // Outlines are clipped to the canvas: what lies outside is neither rendered nor uploaded, and far
    // away coordinates cannot overflow the rasteriser's fixed-point cells.
    m_rasterizer.clip_box(0, 0, pixelWidth, pixelHeight);
    resetDirtyRect();
    return true;
}

void StrokeRasterizer::addStroke(const std::vector<cocos2d::Vec2>& points, float scale, double width) {
    if (points.size() < 2 || !m_buffer) return;
    m_path.remove_all();
    m_path.move_to(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) m_path.line_to(points[i].x, points[i].y);
    agg::trans_affine scaling = agg::trans_affine_scaling(scale);
    agg::conv_transform<agg::path_storage> scaled(m_path, scaling);
    agg::conv_stroke<agg::conv_transform<agg::path_storage>> stroke(scaled);
    stroke.width(width);
    stroke.line_cap(agg::round_cap);
    stroke.line_join(agg::round_join);
    m_rasterizer.add_path(stroke);
}

void StrokeRasterizer::addDots(const std::vector<cocos2d::Vec2>& centres, float scale, double width) {
    if (!m_buffer) return;
    for (const cocos2d::Vec2& centre : centres) {
        agg::ellipse dot(scale * centre.x, scale * centre.y, width / 2, width / 2);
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
        return;
    }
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

void StrokeRasterizer::clearBuffer() {
    if (!m_buffer) return;
    SolidFormat pixels(m_renderingBuffer);
    agg::renderer_base<SolidFormat> base(pixels);
    base.clear(agg::rgba8(0, 0, 0, 0));
}
