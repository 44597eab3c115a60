/*
 * Checks how strokes and dots become pixels in a 64 x 48 RGBA buffer. Drawing takes two steps:
 * outlines are added from points, a scale and a width in pixels, and a render call then fills them
 * with one colour. The buffer keeps its pixels between renders, so a test that wants a fresh
 * picture clears it first. Long strokes are drawn in pieces, and their joins are compared with the
 * same stroke drawn by AGG in one pass.
 */
#include "game/view/canvas/StrokeRasterizer.h"

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/view/canvas/AggMaxAlpha.h"

using cocos2d::Vec2;

namespace {

class StrokeRasterizerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can read the buffer
    // without checking for it.
    void SetUp() override { ASSERT_TRUE(raster.init(kW, kH, kW, kH, kW, kH)); }

    // Rows follow each other without padding, four bytes a pixel with alpha last. The position is
    // not checked, so x must stay below kW and y below kH.
    const unsigned char* pixel(int x, int y) const { return raster.getBuffer() + (static_cast<size_t>(y) * kW + x) * 4; }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }
    // The summed coverage of one column: the stroke's width there in pixels.
    double columnWidth(int x) const {
        // A full pixel counts 1 and an edge pixel counts its covered part, so widths that end
        // between pixels are measured too. This holds for opaque colours only: at alpha 63 a full
        // pixel would count about 0.25.
        double sum = 0;
        for (int y = 0; y < kH; ++y) sum += alpha(x, y) / 255.0;
        return sum;
    }

    static constexpr int kW = 64;
    static constexpr int kH = 48;
    StrokeRasterizer raster;
};

TEST_F(StrokeRasterizerTest, ColourOfTheStrokeFromRgb565AndOpacity) {
    // White is a special case: it comes out as 255 in all four channels although an opacity of
    // 0.25 was asked for, so it can cover what lies beneath.
    const agg::rgba8 white = StrokeRasterizer::strokeColor(0xFFFF, 0.25f);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4 * 255);
    const agg::rgba8 red = StrokeRasterizer::strokeColor(0xF800, 0.25f);
    // The five red bits of 0xF800 are 31, shifted up by 3 to 248 (0xF8) with the low bits left at
    // zero. The alpha is 0.25 * 255 = 63.75, cut to 63.
    EXPECT_EQ(red.r, 0xF8);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.a, 63);
    const agg::rgba8 mixed = StrokeRasterizer::strokeColor(0x07FF, 1.0f);
    // Six green bits give 63 shifted up by 2, which is 252 (0xFC).
    EXPECT_EQ(mixed.g, 0xFC);
    EXPECT_EQ(mixed.b, 0xF8);
    EXPECT_EQ(mixed.a, 255);
}

TEST_F(StrokeRasterizerTest, WidthAndDotRadiusScaleWithTheContentScale) {
    // The points are multiplied by the scale but the width is already in pixels: the line runs
    // along y = 24 from x = 4 to 60 and covers 14 to 34.
    raster.addStroke({Vec2(2, 12), Vec2(30, 12)}, 2.0f, 2.0 * 10);
    raster.render(agg::rgba8(0, 0, 0, 255), 20);
    EXPECT_NEAR(columnWidth(30), 20.0, 0.05);
    EXPECT_EQ(alpha(30, 24), 255);

    raster.clearBuffer();
    raster.addDots({Vec2(16, 12)}, 2.0f, 2.0 * 10);
    raster.render(agg::rgba8(0, 0, 0, 255), 20);
    EXPECT_NEAR(columnWidth(32), 20.0, 0.2);
    // The dot's radius is half the width, 10 pixels around y = 24, so 9 rows above the centre is
    // inside and 11 rows above is outside.
    EXPECT_EQ(alpha(32, 24 - 9), 255);
    EXPECT_EQ(alpha(32, 24 - 11), 0);
}

TEST_F(StrokeRasterizerTest, OverlapsOfATranslucentStrokeAreNotDarker) {
    // A stroke that doubles back over itself.
    raster.addStroke({Vec2(4, 20), Vec2(50, 20), Vec2(10, 22)}, 1.0f, 8);
    raster.render(StrokeRasterizer::strokeColor(0x0000, 0.25f), 8);
    // Both legs cover this pixel, yet it has the alpha of one layer; blending two layers of 63
    // over each other would give about 110.
    EXPECT_EQ(alpha(30, 21), 63);
    EXPECT_EQ(alpha(6, 20), 63);
    // A second render over the same place keeps the stroke's alpha too.
    raster.addStroke({Vec2(30, 4), Vec2(30, 40)}, 1.0f, 8);
    raster.render(StrokeRasterizer::strokeColor(0x0000, 0.25f), 8);
    EXPECT_EQ(alpha(30, 21), 63);
}

TEST_F(StrokeRasterizerTest, OpaqueStrokesBlendOverWhatIsThere) {
    raster.addStroke({Vec2(4, 20), Vec2(50, 20)}, 1.0f, 8);
    raster.render(StrokeRasterizer::strokeColor(0xF800, 0.25f), 8);
    raster.addStroke({Vec2(30, 4), Vec2(30, 40)}, 1.0f, 8);
    // White is opaque in spite of the 0.25, so where it crosses the translucent red it replaces
    // it, and green rises from 0 to 255.
    raster.render(StrokeRasterizer::strokeColor(0xFFFF, 0.25f), 8);
    const unsigned char* p = pixel(30, 20);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[3], 255);
}

TEST_F(StrokeRasterizerTest, PackedAndUnpackedScanlinesGiveTheSamePixels) {
    const std::vector<Vec2> path = {Vec2(3.3f, 5.1f), Vec2(40.7f, 30.2f), Vec2(12.2f, 44.9f)};
    // Opaque and translucent colours are blended by different rules, so both are compared.
    for (const agg::rgba8& colour : {agg::rgba8(200, 10, 40, 255), agg::rgba8(200, 10, 40, 63)}) {
        raster.clearBuffer();
        raster.addStroke(path, 1.0f, 3.0);
        // The outline is built with the width 3.0 both times; only the width given to render
        // differs, and it decides the scanline type. The pixels therefore have to agree byte for
        // byte.
        raster.render(colour, 10.0);  // packed
        const std::vector<unsigned char> packed(raster.getBuffer(), raster.getBuffer() + kW * kH * 4);
        raster.clearBuffer();
        raster.addStroke(path, 1.0f, 3.0);
        raster.render(colour, 3.0);  // unpacked
        EXPECT_EQ(0, memcmp(packed.data(), raster.getBuffer(), packed.size()));
    }
}

TEST_F(StrokeRasterizerTest, DirtyBandHasAMarginAndStaysInsideTheBuffer) {
    int top = 0;
    int bottom = 0;
    EXPECT_FALSE(raster.getDirtyBand(top, bottom));

    raster.addStroke({Vec2(10, 20), Vec2(40, 20)}, 1.0f, 4);
    raster.render(agg::rgba8(0, 0, 0, 255), 4);
    ASSERT_TRUE(raster.getDirtyBand(top, bottom));
    // The outline spans rows 18 to 22.
    EXPECT_EQ(top, 17);
    // One row of margin lies on each side of the outline: 18 - 1 and 22 + 1.
    EXPECT_EQ(bottom, 23);

    raster.resetDirtyRect();
    raster.addStroke({Vec2(10, kH - 1), Vec2(40, kH + 30)}, 1.0f, 6);
    raster.render(agg::rgba8(0, 0, 0, 255), 6);
    ASSERT_TRUE(raster.getDirtyBand(top, bottom));
    // The stroke runs from row 47 down past the lower edge, so the band is cut off at kH. The
    // bottom is an end value, one past the last row, and may equal kH but not exceed it.
    EXPECT_EQ(bottom, kH);

    // Entirely outside: nothing to upload.
    raster.resetDirtyRect();
    raster.addStroke({Vec2(10, kH + 20), Vec2(40, kH + 30)}, 1.0f, 6);
    raster.render(agg::rgba8(0, 0, 0, 255), 6);
    EXPECT_FALSE(raster.getDirtyBand(top, bottom));
}

TEST_F(StrokeRasterizerTest, OnePointDrawsNothingAndUnusableSizesAreRefused) {
    // A path of one point has no length to outline, so a tap has to go through addDots instead.
    raster.addStroke({Vec2(10, 10)}, 1.0f, 8);
    raster.render(agg::rgba8(0, 0, 0, 255), 8);
    EXPECT_EQ(columnWidth(10), 0);

    StrokeRasterizer other;
    EXPECT_FALSE(other.init(0, 10, 0, 10, 0, 10));
    // A first width of 16 with a second of 8 is refused, whereas SetUp's three equal pairs are
    // accepted.
    EXPECT_FALSE(other.init(16, 16, 8, 16, 16, 16));
    // Nothing happens without a buffer.
    other.addStroke({Vec2(1, 1), Vec2(5, 5)}, 1.0f, 2);
    other.render(agg::rgba8(0, 0, 0, 255), 2);
    other.clearBuffer();
}

struct JoinCase {
    const char* name;
    // The bend at the join: 0 goes straight on, 175 almost doubles back.
    double turnDegrees;
    bool translucent;
};

// Draws the reference picture with AGG alone, so whatever drawing in pieces does at a seam cannot
// appear in both pictures.
class PieceJoin : public StrokeRasterizerTest, public ::testing::WithParamInterface<JoinCase> {
protected:
    // The same stroke drawn by AGG in one pass, as the canvas draws a short stroke.
    std::vector<unsigned char> unpieced(const std::vector<Vec2>& points, double width,
                                        const agg::rgba8& colour) {
        // The vector starts zeroed, as transparent pixels. The rendering buffer below points into
        // it, so it must not be resized while drawing.
        std::vector<unsigned char> pixels(static_cast<size_t>(kW) * kH * 4);
        agg::rendering_buffer buffer(pixels.data(), kW, kH, kW * 4);
        agg::path_storage path;
        path.move_to(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) path.line_to(points[i].x, points[i].y);
        agg::conv_stroke<agg::path_storage> stroke(path);
        stroke.width(width);
        stroke.line_cap(agg::round_cap);
        stroke.line_join(agg::round_join);
        agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip<agg::ras_conv_int>> rasterizer;
        rasterizer.clip_box(0, 0, kW, kH);
        rasterizer.add_path(stroke);
        agg::scanline_p8 scanline;
        if (colour.a == 255) {
            using Format = agg::pixfmt_alpha_blend_rgba<agg::blender_rgba_pre<agg::rgba8, agg::order_rgba>,
                                                        agg::rendering_buffer>;
            Format format(buffer);
            agg::renderer_base<Format> base(format);
            agg::render_scanlines_aa_solid(rasterizer, scanline, base, colour);
        } else {
            using Format =
                agg::pixfmt_custom_blend_rgba<agg::comp_op_adaptor_rgba_pre<agg::rgba8, agg::order_rgba>,
                                              agg::rendering_buffer>;
            Format format(buffer, agg::comp_op_max_alpha);
            agg::renderer_base<Format> base(format);
            agg::rgba8 premultiplied = colour;
            // This blender keeps the greater alpha and expects a premultiplied colour: a channel
            // of 200 at alpha 63 becomes 49. The opaque branch can skip this, since multiplying by
            // full alpha changes nothing.
            premultiplied.premultiply();
            agg::render_scanlines_aa_solid(rasterizer, scanline, base, premultiplied);
        }
        return pixels;
    }
};

// A stroke long enough to be drawn in pieces, turning where one piece ends and the next begins: the
// join looks as it does when the stroke is drawn in one pass.
TEST_P(PieceJoin, LooksAsInOnePass) {
    const JoinCase& c = GetParam();
    const Vec2 join(32, 24);
    std::vector<Vec2> points;
    // The first piece ends at the join: its points creep up to it along a straight line.
    const int before = static_cast<int>(StrokeRasterizer::kPiecePoints) - 1;
    // Indices 0 to before make kPiecePoints points, evenly spaced from x = 4 to 32. The last one
    // has i equal to before and so lies exactly on the join.
    for (int i = 0; i <= before; ++i)
        points.emplace_back(4 + (join.x - 4) * static_cast<float>(i) / before, join.y);
    const double turn = c.turnDegrees * M_PI / 180;
    // The second leg is 20 pixels long, which keeps it inside the buffer: at 90 degrees it ends at
    // y = 44, and half the width brings it to 47.5 of 48.
    for (int i = 1; i <= 20; ++i) {
        points.emplace_back(join.x + static_cast<float>(i * std::cos(turn)),
                            join.y + static_cast<float>(i * std::sin(turn)));
    }
    const double width = 7;
    const agg::rgba8 colour = c.translucent ? agg::rgba8(40, 80, 200, 63) : agg::rgba8(40, 80, 200, 255);
    raster.addStroke(points, 1.0f, width);
    raster.render(colour, width);
    const std::vector<unsigned char> expected = unpieced(points, width, colour);
    // Only a hairpin, whose two legs overlap beyond the seam, may differ, in a few edge pixels.
    int largest = 0;
    int differing = 0;
    for (size_t i = 0; i < expected.size(); i += 4) {
        int pixel = 0;
        for (size_t k = i; k < i + 4; ++k)
            pixel = std::max(pixel, std::abs(int(expected[k]) - int(raster.getBuffer()[k])));
        largest = std::max(largest, pixel);
        // The greatest difference among the four channels stands for the pixel, so a pixel counts
        // once; up to 2 is accepted as rounding.
        if (pixel > 2) ++differing;
    }
    EXPECT_LE(largest, 40);
    EXPECT_LE(differing, 4);
}

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Canvas, PieceJoin,
    ::testing::Values(JoinCase{"StraightOpaque", 0, false}, JoinCase{"Turn45Opaque", 45, false},
                      JoinCase{"Turn90Opaque", 90, false}, JoinCase{"Turn135Opaque", 135, false},
                      JoinCase{"HairpinOpaque", 175, false}, JoinCase{"StraightTranslucent", 0, true},
                      JoinCase{"Turn90Translucent", 90, true}, JoinCase{"HairpinTranslucent", 175, true}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

}  // namespace
