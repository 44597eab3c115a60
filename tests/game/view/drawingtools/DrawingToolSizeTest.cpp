/*
 * Checks the table of four pen sizes computed from a canvas width, and the mapping between those
 * local sizes and the size classes recorded with a drawing. The table is shared static state, so
 * each test computes it for its own width before asking for a size. The two mappings are not exact
 * inverses, because whole ranges fall onto one value.
 */
#include "game/view/drawingtools/DrawingToolSize.h"

#include <gtest/gtest.h>

#include <string>

TEST(DrawingToolSize, SizesFollowTheCanvasWidth) {
    DrawingToolSize::ComputeMinMaxPenSize(320);
    EXPECT_EQ(DrawingToolSize::getNumberOfToolSizes(), 4);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(0), 47);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(1), 266);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(2), 494);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(3), 722);
    // An index outside the table gives 1 here, while getNormalizedSize takes the last size, 722,
    // for index 9.
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(4), 1);
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(-1), 1);
    EXPECT_EQ(DrawingToolSize::getNormalizedSize(9), 722);
    EXPECT_FLOAT_EQ(DrawingToolSize::scaleSizeToScreen(266, 320), 20.78125f);

    DrawingToolSize::ComputeMinMaxPenSize(200);
    // The second size lies a quarter of the way from 1.25 to 31.25, at 8.75; times 25 that is
    // 218.75, cut to 218.
    EXPECT_EQ(DrawingToolSize::getToolSizeAt(1), static_cast<int>(25 * (1.25f + (31.25f - 1.25f) * 0.25f)));
}

struct SizeClassCase {
    const char* name;
    int size;
    // Expected value in the first suite below and input in the second, where size is the expected
    // value.
    uint32_t sizeClass;
};

class DrawingToolSizeToClass : public ::testing::TestWithParam<SizeClassCase> {};

// Local sizes 47, 266, 494 and 722 (a 320 wide canvas).
TEST_P(DrawingToolSizeToClass, MapsLocalSizeToRecordedClass) {
    DrawingToolSize::ComputeMinMaxPenSize(320);
    EXPECT_EQ(DrawingToolSize::MapToDSPenSize(GetParam().size), GetParam().sizeClass);
}

// Each local size is the upper bound of its class: 47 still gives 40, but 48 gives 1024. Sizes
// above 722 do not keep the largest class; they fall back to 40, as zero and negative sizes do.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DrawingToolSizeToClass,
    ::testing::Values(SizeClassCase{"Zero", 0, 40}, SizeClassCase{"Negative", -5, 40},
                      SizeClassCase{"One", 1, 40}, SizeClassCase{"Smallest", 47, 40},
                      SizeClassCase{"AboveSmallest", 48, 1024}, SizeClassCase{"Second", 266, 1024},
                      SizeClassCase{"AboveSecond", 267, 2048}, SizeClassCase{"Third", 494, 2048},
                      SizeClassCase{"AboveThird", 495, 3072}, SizeClassCase{"Largest", 722, 3072},
                      SizeClassCase{"AboveLargest", 723, 40}),
    [](const auto& info) { return std::string(info.param.name); });

class DrawingToolSizeFromClass : public ::testing::TestWithParam<SizeClassCase> {};

TEST_P(DrawingToolSizeFromClass, MapsRecordedClassToLocalSize) {
    DrawingToolSize::ComputeMinMaxPenSize(320);
    EXPECT_EQ(DrawingToolSize::getMappedToolSize(GetParam().sizeClass), GetParam().size);
}

// Each class range includes its upper end: 1024 gives 266 and 1025 gives 494. Above 3072 the
// result is the smallest size again. The last value does not fit a signed 32-bit integer, hence
// the unsigned field.
INSTANTIATE_TEST_SUITE_P(
    Classes, DrawingToolSizeFromClass,
    ::testing::Values(SizeClassCase{"Zero", 47, 0}, SizeClassCase{"One", 47, 1},
                      SizeClassCase{"Forty", 47, 40}, SizeClassCase{"To511", 47, 511},
                      SizeClassCase{"Gap512", 47, 512}, SizeClassCase{"From513", 266, 513},
                      SizeClassCase{"To1024", 266, 1024}, SizeClassCase{"From1025", 494, 1025},
                      SizeClassCase{"To2048", 494, 2048}, SizeClassCase{"From2049", 722, 2049},
                      SizeClassCase{"To3072", 722, 3072}, SizeClassCase{"Above", 47, 3073},
                      SizeClassCase{"Far", 47, 4000000000u}),
    [](const auto& info) { return std::string(info.param.name); });
