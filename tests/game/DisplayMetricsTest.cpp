/*
 * Checks the numbers the game derives from a screen: the sprite folder and content scale from the
 * frame height, widget and font scales from the window width, and menu measures from the visible
 * area. The scales and measures are static values set by an init call, so the tests put a standard
 * size back when they finish. A last test covers the color conversion and the order colors are
 * sorted in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DisplaySettings.h"
#include "HSLColor.h"
#include "SpriteSheetResolution.h"
#include "ViewMetrics.h"

namespace {

// One device screen: its frame in pixels, the window and visible area the 480 x 320 no-border design
// resolution gives it, and what the game derives from them.
struct ScreenCase {
    const char* name;
    float frameHeight;
    float winWidth;
    float contentScale;
    const char* folder;
    float scale;
    float fontScale;
};

class DisplayMetricsTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    // Both classes keep their results in static members, which would otherwise carry over to the
    // next test.
    void TearDown() override {
        ViewMetrics::initScales(cocos2d::Size(480, 320), cocos2d::Size(480, 320), cocos2d::Vec2());
        DisplaySettings::init(cocos2d::Size(320, 480), cocos2d::Vec2());
    }
};

TEST_P(DisplayMetricsTest, ScreenSizesPickFolderContentScaleAndWidgetScales) {
    const ScreenCase& c = GetParam();
    const SpriteSheetResolution resolution = SpriteSheetResolution::ForFrameHeight(c.frameHeight);
    EXPECT_NEAR(resolution.contentScaleFactor, c.contentScale, 1e-4f);
    EXPECT_EQ(resolution.folder, c.folder);

    // The visible area is given fractions on purpose. For a width of 2048 it is 2047.5 by 700.4
    // and must be stored as 2048 by 700, while the origin keeps its fractions.
    ViewMetrics::initScales(cocos2d::Size(c.winWidth, 720), cocos2d::Size(c.winWidth - 0.5f, 700.4f),
                            cocos2d::Vec2(0.25f, 9.8f));
    EXPECT_FLOAT_EQ(ViewMetrics::scaleFactor, c.scale);
    EXPECT_FLOAT_EQ(ViewMetrics::fontScaleFactor, c.fontScale);
    // The center comes from the whole window, not the visible area: 2048 by 720 gives 1024 and
    // 360.
    EXPECT_EQ(ViewMetrics::_center, cocos2d::Vec2(c.winWidth / 2, 360));
    EXPECT_EQ(ViewMetrics::_visibleSize, cocos2d::Size(std::round(c.winWidth - 0.5f), 700));
    EXPECT_EQ(ViewMetrics::_origin, cocos2d::Vec2(0.25f, 9.8f));
}

// Neighboring values pin the steps: a frame height of 2047 or 2048 decides the folder, and widths
// of 1079 and 1080, or 479 and 480, fall on different scales. The content scale is the folder's
// larger or smaller texture height over 480: 2048 / 480 = 4.2667 and 1024 / 480 = 2.1333.
const ScreenCase kScreens[] = {
    {"Tablet2048", 2048, 2048, 4.2667f, "SpriteSheets/1536x2048/", 4.24f, 4},
    {"Tablet1536", 1536, 1536, 2.1333f, "SpriteSheets/768x1024/", 4.24f, 4},
    {"Just2047", 2047, 1280, 2.1333f, "SpriteSheets/768x1024/", 4, 4},
    {"Phone1080", 1080, 1080, 2.1333f, "SpriteSheets/768x1024/", 3.375f, 3},
    {"Phone1079", 1079, 1079, 2.1333f, "SpriteSheets/768x1024/", 2.25f, 2},
    {"Tablet768", 768, 720, 2.1333f, "SpriteSheets/768x1024/", 2.25f, 2},
    {"Phone640", 640, 640, 2.1333f, "SpriteSheets/768x1024/", 2, 2},
    {"Design480", 480, 480, 2.1333f, "SpriteSheets/768x1024/", 1.5f, 1.5f},
    {"Old320", 320, 479, 2.1333f, "SpriteSheets/768x1024/", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Screens, DisplayMetricsTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

TEST(DisplaySettingsTest, MeasuresFollowTheVisibleArea) {
    DisplaySettings::init(cocos2d::Size(320, 568), cocos2d::Vec2(0, 12));
    // Widths follow the visible width and rows its height: 0.93 * 320 = 297.6 and 0.0875 * 568 =
    // 49.7. The action button is 1.3 times a row, 64.61.
    EXPECT_FLOAT_EQ(DisplaySettings::MenuWidth, 297.6f);
    EXPECT_FLOAT_EQ(DisplaySettings::MenuHeight, 49.7f);
    EXPECT_FLOAT_EQ(DisplaySettings::MenuActionButtonHeight, 64.61f);
    EXPECT_FLOAT_EQ(DisplaySettings::DefaultMarginX, 7.455f);
    EXPECT_FLOAT_EQ(DisplaySettings::DoubleMarginX, 14.91f);
    EXPECT_FLOAT_EQ(DisplaySettings::DrawingScreenAspectRatio, 1.040625f);
    EXPECT_EQ(DisplaySettings::Origin, cocos2d::Vec2(0, 12));
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(DisplaySettings::BuildInfo.rfind("Built On: ", 0), 0u);
    EXPECT_EQ(DisplaySettings::BuildInfo.find("  "), std::string::npos) << "no padded day";
    DisplaySettings::init(cocos2d::Size(320, 480), cocos2d::Vec2());
}

// A window wider than the design's shape (1136 x 640 shows 480 x 270.4 design points) keeps the rows of
// the design's height, whose texts keep their sizes; a taller one measures rows on what it shows. The
// margins follow what the window shows.
TEST(DisplaySettingsTest, RowsKeepTheDesignHeightsOnAWindowShowingLess) {
    struct Case {
        float visibleHeight, menuHeight, margin;
    };
    // Rows use the larger of the visible height and the design height of 320. At 270.4 the row is
    // 0.0875 * 320 = 28, but the margin still shrinks to 0.013125 * 270.4 = 3.549. At 568 both
    // grow.
    for (const Case& c : {Case{270.4f, 28, 3.549f}, Case{320, 28, 4.2f}, Case{568, 49.7f, 7.455f}}) {
        DisplaySettings::init(cocos2d::Size(480, c.visibleHeight), cocos2d::Vec2(), 320);
        EXPECT_FLOAT_EQ(DisplaySettings::MenuHeight, c.menuHeight) << c.visibleHeight;
        EXPECT_FLOAT_EQ(DisplaySettings::MenuActionButtonHeight, 1.3f * c.menuHeight) << c.visibleHeight;
        EXPECT_NEAR(DisplaySettings::DefaultMarginY, c.margin, 1e-3f) << c.visibleHeight;
        EXPECT_FLOAT_EQ(DisplaySettings::MenuWidth, 446.4f) << c.visibleHeight;
    }
    DisplaySettings::init(cocos2d::Size(320, 480), cocos2d::Vec2());
}

TEST(HSLColorTest, ConversionAndMortonOrder) {
    const HSLColor red(255, 0, 0);
    EXPECT_FLOAT_EQ(red.hue, 0);
    EXPECT_FLOAT_EQ(red.saturation, 1);
    EXPECT_FLOAT_EQ(red.lightness, 0.5f);
    // The angle is pi minus the hue in radians: hue 0 gives pi, and blue's 240 degrees give pi - 4
    // * pi / 3 = -pi / 3.
    EXPECT_FLOAT_EQ(red.angle, static_cast<float>(M_PI));
    EXPECT_EQ(red.sortKey, 2396745.0f);

    const HSLColor blue(0, 0, 255);
    EXPECT_FLOAT_EQ(blue.hue, 240);
    EXPECT_NEAR(blue.angle, -M_PI / 3, 1e-6);
    // The comparison is checked in both directions, since sorting needs a strict order.
    EXPECT_FALSE(blue < HSLColor(255, 255, 127));
    EXPECT_TRUE(HSLColor(255, 255, 127) < blue);

    const HSLColor grey(128, 128, 128);
    EXPECT_FLOAT_EQ(grey.hue, 0);
    EXPECT_FLOAT_EQ(grey.saturation, 0);
    EXPECT_FLOAT_EQ(grey.lightness, 128 / 255.0f);
    // Grey has no hue, so its angle is 0 and not the pi that red gets from the same hue value.
    EXPECT_FLOAT_EQ(grey.angle, 0);

    const HSLColor yellow(255, 255, 0);
    EXPECT_FLOAT_EQ(yellow.hue, 60) << "red wins a tie with green";
    const HSLColor darkGreen(0, 64, 0);
    EXPECT_FLOAT_EQ(darkGreen.hue, 120);
    // A dark color can still be fully saturated: with the other channels at 0, the spread of 64
    // equals the sum of the highest and lowest channel.
    EXPECT_FLOAT_EQ(darkGreen.saturation, 1);
}

}  // namespace
