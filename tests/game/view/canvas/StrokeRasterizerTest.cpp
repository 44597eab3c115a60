#include "game/view/canvas/StrokeRasterizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using cocos2d::Vec2;

namespace {

class StrokeRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(raster.init(kW, kH, kW, kH, kW, kH)); }

    const unsigned char* pixel(int x, int y) const { return raster.getBuffer() + (static_cast<size_t>(y) * kW + x) * 4; }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }
    // The summed coverage of one column: the stroke's width there in pixels.
    double columnWidth(int x) const {
        double sum = 0;
        for (int y = 0; y < kH; ++y) sum += alpha(x, y) / 255.0;
        return sum;
    }

    static constexpr int kW = 64;
    static constexpr int kH = 48;
    StrokeRasterizer raster;
};

TEST_F(StrokeRasterizerTest, ColourOfTheStrokeFromRgb565AndOpacity) {
    const agg::rgba8 white = StrokeRasterizer::strokeColor(0xFFFF, 0.25f);
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4 * 255);
    const agg::rgba8 red = StrokeRasterizer::strokeColor(0xF800, 0.25f);
    EXPECT_EQ(red.r, 0xF8);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.a, 63);
    const agg::rgba8 mixed = StrokeRasterizer::strokeColor(0x07FF, 1.0f);
    EXPECT_EQ(mixed.g, 0xFC);
    EXPECT_EQ(mixed.b, 0xF8);
    EXPECT_EQ(mixed.a, 255);
}

TEST_F(StrokeRasterizerTest, WidthAndDotRadiusScaleWithTheContentScale) {
    raster.addStroke({Vec2(2, 12), Vec2(30, 12)}, 2.0f, 2.0 * 10);
    raster.render(agg::rgba8(0, 0, 0, 255), 20);
    EXPECT_NEAR(columnWidth(30), 20.0, 0.05);
    EXPECT_EQ(alpha(30, 24), 255);

    raster.clearBuffer();
    raster.addDots({Vec2(16, 12)}, 2.0f, 2.0 * 10);
    raster.render(agg::rgba8(0, 0, 0, 255), 20);
    EXPECT_NEAR(columnWidth(32), 20.0, 0.2);
    EXPECT_EQ(alpha(32, 24 - 9), 255);
    EXPECT_EQ(alpha(32, 24 - 11), 0);
}

TEST_F(StrokeRasterizerTest, OverlapsOfATranslucentStrokeAreNotDarker) {
    // A stroke that doubles back over itself.
    raster.addStroke({Vec2(4, 20), Vec2(50, 20), Vec2(10, 22)}, 1.0f, 8);
    raster.render(StrokeRasterizer::strokeColor(0x0000, 0.25f), 8);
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
    raster.render(StrokeRasterizer::strokeColor(0xFFFF, 0.25f), 8);
    const unsigned char* p = pixel(30, 20);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[3], 255);
}

TEST_F(StrokeRasterizerTest, PackedAndUnpackedScanlinesGiveTheSamePixels) {
    const std::vector<Vec2> path = {Vec2(3.3f, 5.1f), Vec2(40.7f, 30.2f), Vec2(12.2f, 44.9f)};
    for (const agg::rgba8& colour : {agg::rgba8(200, 10, 40, 255), agg::rgba8(200, 10, 40, 63)}) {
        raster.clearBuffer();
        raster.addStroke(path, 1.0f, 3.0);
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
    EXPECT_EQ(bottom, 23);

    raster.resetDirtyRect();
    raster.addStroke({Vec2(10, kH - 1), Vec2(40, kH + 30)}, 1.0f, 6);
    raster.render(agg::rgba8(0, 0, 0, 255), 6);
    ASSERT_TRUE(raster.getDirtyBand(top, bottom));
    EXPECT_EQ(bottom, kH);

    // Entirely outside: nothing to upload.
    raster.resetDirtyRect();
    raster.addStroke({Vec2(10, kH + 20), Vec2(40, kH + 30)}, 1.0f, 6);
    raster.render(agg::rgba8(0, 0, 0, 255), 6);
    EXPECT_FALSE(raster.getDirtyBand(top, bottom));
}

TEST_F(StrokeRasterizerTest, OnePointDrawsNothingAndUnusableSizesAreRefused) {
    raster.addStroke({Vec2(10, 10)}, 1.0f, 8);
    raster.render(agg::rgba8(0, 0, 0, 255), 8);
    EXPECT_EQ(columnWidth(10), 0);

    StrokeRasterizer other;
    EXPECT_FALSE(other.init(0, 10, 0, 10, 0, 10));
    EXPECT_FALSE(other.init(16, 16, 8, 16, 16, 16));
    // Nothing happens without a buffer.
    other.addStroke({Vec2(1, 1), Vec2(5, 5)}, 1.0f, 2);
    other.render(agg::rgba8(0, 0, 0, 255), 2);
    other.clearBuffer();
}

}  // namespace
