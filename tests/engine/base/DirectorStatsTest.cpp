/*
 * Covers the statistics labels and the font cache of the director. The digit strip is decoded by
 * itself first, then a frame with statistics is compared pixel by pixel with a plain one, and last
 * a restart has to empty the font cache.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "2d/BMFontConfiguration.h"
#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/ccFPSImages.h"
#include "platform/Image.h"
#include "support/EngineGLTest.h"
#include "support/TestFonts.h"

USING_NS_CC;

namespace {

class DirectorStatsTest : public cctest::EngineGLTest {};

TEST(FPSImagesTest, EmbeddedDigitStripIsAWholePng) {
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(cc_fps_images_png(), cc_fps_images_len()));
    // Twelve cells of 12 x 32: "./0123456789".
    EXPECT_EQ(image->getWidth(), 144);
    EXPECT_EQ(image->getHeight(), 32);
    image->release();
}

// The three labels stand at the bottom left, 22 points apart: vertices, batches, then the frame rate.
TEST_F(DirectorStatsTest, StatisticsAreDrawnInTheBottomLeftCorner) {
    director()->runWithScene(Scene::create());
    stepFrame();
    const cctest::RgbaImage plain = readFrame();
    director()->setDisplayStats(true);
    stepFrame();
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    int lowest = -1, highest = frame.height, rightmost = -1;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (memcmp(frame.at(x, y), plain.at(x, y), 4) == 0) continue;
            lowest = std::max(lowest, y);
            highest = std::min(highest, y);
            rightmost = std::max(rightmost, x);
        }
    }
    ASSERT_GE(lowest, 0) << "nothing drawn";
    // Rows count downwards, so the highest changed row is the smallest y. The topmost label starts
    // 2 * 22 = 44 above the bottom and is 32 high, which keeps changes within the last 76 rows.
    EXPECT_GE(highest, frame.height - (2 * 22 + 32));
    // Sixteen cells of 12 pixels: changes must stay left of column 192.
    EXPECT_LT(rightmost, 12 * 16);
}

TEST_F(DirectorStatsTest, ResetPurgesTheFontCaches) {
    Label* label = Label::createWithTTF("x", cctest::kDejaVuSans, 12);
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 1u);
    // No frame runs before the next check, so the cache must be empty when this call returns.
    director()->restartDirector();
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 0u);
}

}  // namespace
