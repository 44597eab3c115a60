#include "2d/NinePatchImageParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/AnimationCache.h"
#include "base/Director.h"
#include "platform/Image.h"
#include "support/GeometryMatchers.h"

USING_NS_CC;

namespace {

// An RGBA image, transparent but for the opaque pixels listed.
class BorderImage {
public:
    BorderImage(int width, int height) : _width(width), _height(height), _pixels(width * height * 4, 0) {}
    void opaque(int x, int y) { _pixels[(y * _width + x) * 4 + 3] = 255; }
    Image* image() {
        _image.initWithRawData(_pixels.data(), static_cast<ssize_t>(_pixels.size()), _width, _height, 8,
                               false);
        return &_image;
    }

private:
    int _width;
    int _height;
    std::vector<unsigned char> _pixels;
    Image _image;
};

}  // namespace

struct NameCase {
    const char* name;
    const char* path;
    bool expected;
};

class NinePatchNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NinePatchNameTest, RecognisesTheSuffix) {
    EXPECT_EQ(NinePatchImageParser::isNinePatchImage(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, NinePatchNameTest,
                         ::testing::Values(NameCase{"nine_patch", "button.9.png", true},
                                           NameCase{"seven_characters", "a.9.png", true},
                                           NameCase{"suffix_alone", ".9.png", false},
                                           NameCase{"capitals", "button.9.PNG", false},
                                           NameCase{"plain_png", "button.png", false}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

class NinePatchImageParserTest : public ::testing::Test {
protected:
    void TearDown() override { Director::getInstance()->setContentScaleFactor(1.0f); }
};

TEST_F(NinePatchImageParserTest, OpaqueRunsOfTheBorderGiveTheInsets) {
    BorderImage image(10, 8);
    for (int x = 3; x <= 6; ++x) image.opaque(x, 0);
    for (int y = 2; y <= 4; ++y) image.opaque(0, y);
    NinePatchImageParser parser(image.image(), Rect(0, 0, 10, 8), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(3, 2, 4, 3));

    Director::getInstance()->setContentScaleFactor(2.0f);
    EXPECT_EQ(parser.parseCapInset(), Rect(1.5f, 1, 2, 1.5f));
}

TEST_F(NinePatchImageParserTest, BorderWithoutMarkersGivesEmptyInsets) {
    BorderImage image(6, 6);
    NinePatchImageParser parser(image.image(), Rect(0, 0, 6, 6), false);
    EXPECT_EQ(parser.parseCapInset(), Rect::ZERO);
}

TEST_F(NinePatchImageParserTest, RunsReachingTheImageEdgeStayInsideThePixels) {
    // Markers up to the last column and the last row: the scan ends one step past the image, which
    // reads as transparent rather than as the next row or as memory after the pixels.
    BorderImage image(5, 4);
    for (int x = 2; x < 5; ++x) image.opaque(x, 0);
    for (int y = 1; y < 4; ++y) image.opaque(0, y);
    image.opaque(0, 1);
    NinePatchImageParser parser(image.image(), Rect(0, 0, 5, 4), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(2, 1, 3, 3));
}

TEST_F(NinePatchImageParserTest, FrameOfASheetAndRotatedFrame) {
    // An 8 x 6 frame at (2, 1) of a 16 x 16 sheet: top markers 2..4, left markers 1..2.
    BorderImage sheet(16, 16);
    for (int x = 2; x <= 4; ++x) sheet.opaque(2 + x, 1);
    for (int y = 1; y <= 2; ++y) sheet.opaque(2, 1 + y);
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(sheet.image(), Rect(2, 1, 8, 6), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(2, 1, 3, 2));

    // The same frame stored turned clockwise as a 6 x 8 region at (0, 0): its top border is the
    // region's last column, its left border the region's top row read from the right.
    BorderImage turned(6, 8);
    for (int u = 2; u <= 4; ++u) turned.opaque(5, u);
    for (int v = 1; v <= 2; ++v) turned.opaque(5 - v, 0);
    parser.setSpriteFrameInfo(turned.image(), Rect(0, 0, 8, 6), true);
    EXPECT_EQ(parser.parseCapInset(), Rect(5, 1, 3, 2));
}

TEST_F(NinePatchImageParserTest, ImagesWithoutAlphaBytesGiveNoInsets) {
    Image image;
    const unsigned char jpeg[] = {0xFF, 0xD8};
    image.initWithImageData(jpeg, sizeof(jpeg));
    NinePatchImageParser parser(&image, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(parser.parseCapInset(), Rect::ZERO);
}

// Sheet rectangles are arbitrary numbers: frames far beyond the int range, huge rotated frames and
// frames starting far outside the image read the image's pixels where they cover it and transparency
// elsewhere, at once.
struct FarFrameCase {
    const char* name;
    Rect frame;
    bool rotated;
    Rect insets;
};

class NinePatchFarFrameTest : public ::testing::TestWithParam<FarFrameCase> {};

TEST_P(NinePatchFarFrameTest, ReadsOnlyTheImage) {
    // Top markers at x 2..4, left marker at y 3.
    BorderImage image(8, 8);
    for (int x = 2; x <= 4; ++x) image.opaque(x, 0);
    image.opaque(0, 3);
    NinePatchImageParser parser(image.image(), GetParam().frame, GetParam().rotated);
    const Rect insets = parser.parseCapInset();
    const Rect& expected = GetParam().insets;
    EXPECT_FLOAT_EQ(insets.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(insets.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(insets.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(insets.size.height, expected.size.height);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, NinePatchFarFrameTest,
    ::testing::Values(
        // The top row read from 3e9 pixels left of the image: its markers lie 3e9 + 2 into the frame.
        FarFrameCase{"starts_far_left", Rect(-3e9f, 0, 4e9f, 8), false, Rect(3e9f + 2, 0, 3, 0)},
        FarFrameCase{"starts_far_above", Rect(0, -3e9f, 8, 4e9f), false, Rect(0, 3e9f + 3, 0, 1)},
        FarFrameCase{"taller_than_any_int", Rect(0, 0, 8, 1e30f), false, Rect(2, 3, 3, 1)},
        // Stored turned: the frame's width is the region's height, its top border the last column.
        FarFrameCase{"rotated_huge", Rect(0, 0, 3e9f, 8), true, Rect(0, 3, 0, 3)},
        FarFrameCase{"rotated_past_int_range", Rect(2.1e9f, 0, 8, 2.1e9f), true, Rect(0, 2.1e9f, 0, 0)},
        FarFrameCase{"not_a_number", Rect(NAN, NAN, 8, 8), false, Rect(2, 3, 3, 1)},
        FarFrameCase{"infinite", Rect(-INFINITY, 0, INFINITY, 8), false, Rect(0, 0, 0, 0)}),
    [](const ::testing::TestParamInfo<FarFrameCase>& info) { return std::string(info.param.name); });

TEST(AnimationCacheTest, UnknownNamesAndFreshInstances) {
    AnimationCache* cache = AnimationCache::getInstance();
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    EXPECT_EQ(AnimationCache::getInstance(), cache);
    AnimationCache::destroyInstance();
    EXPECT_NE(AnimationCache::getInstance(), nullptr);
}
