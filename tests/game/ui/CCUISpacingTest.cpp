/*
 * Checks how setValues() spreads one to four numbers over the sides of a spacing, and that
 * CCUIObject keeps margins and padding by value. The parameterised test passes a count through
 * fromShorthand() and compares the sides and their sums with a table row; the other two tests work
 * on the objects directly. The expected values are small whole numbers, which floats hold exactly,
 * so plain equality is enough.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/ui/CCUIMargin.h"
#include "game/ui/CCUIObject.h"

namespace {

struct ShorthandCase {
    std::string name;
    int count;
    float top, right, bottom, left;
};

class CCUISpacingShorthand : public ::testing::TestWithParam<ShorthandCase> {};

// A count known only at run time cannot become an argument list, so every length has its own call.
// The fifth value is there to be ignored.
CCUISpacing fromShorthand(int count) {
    CCUISpacing s;
    switch (count) {
    case 1:
        s.setValues(1, 1.0);
        break;
    case 2:
        s.setValues(2, 1.0, 2.0);
        break;
    case 3:
        s.setValues(3, 1.0, 2.0, 3.0);
        break;
    case 4:
        s.setValues(4, 1.0, 2.0, 3.0, 4.0);
        break;
    default:
        s.setValues(5, 1.0, 2.0, 3.0, 4.0, 5.0);
        break;
    }
    return s;
}

TEST_P(CCUISpacingShorthand, SetsTheSidesLikeStyleSheets) {
    const ShorthandCase& c = GetParam();
    CCUISpacing s = fromShorthand(c.count);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_EQ(s.left, c.left);
    EXPECT_EQ(s.getHorizontal(), c.right + c.left);
    EXPECT_EQ(s.getVertical(), c.top + c.bottom);
}

INSTANTIATE_TEST_SUITE_P(Counts, CCUISpacingShorthand,
                         ::testing::Values(ShorthandCase{"one", 1, 1, 1, 1, 1}, ShorthandCase{"two", 2, 1, 2, 1, 2},
                                           ShorthandCase{"three", 3, 1, 2, 3, 2},
                                           ShorthandCase{"four", 4, 1, 2, 3, 4},
                                           ShorthandCase{"five_reads_four", 5, 1, 2, 3, 4}),
                         [](const ::testing::TestParamInfo<ShorthandCase>& info) { return info.param.name; });

TEST(CCUIObject, StoresCopiesOfMarginAndPadding) {
    CCUIObject object;
    EXPECT_EQ(object.getMargin().getHorizontal(), 0);
    CCUIMargin margin;
    margin.setValues(4, 1.0, 2.0, 3.0, 4.0);
    object.setMargin(margin);
    margin.left = 100;  // the object keeps its own copy
    EXPECT_EQ(object.getMargin().left, 4);
    CCUIPadding padding;
    padding.setValues(1, 6.0);
    object.setPadding(padding);
    EXPECT_EQ(object.getPadding().getVertical(), 12);
}

TEST(CCUISpacing, ShorthandSumsAndEqualityAcrossSubclasses) {
    CCUISpacing two;
    // Two values mean top and bottom, then right and left: 8 + 8 = 16 across and 4 + 4 = 8 down.
    two.setValues(2, 4.0, 8.0);
    EXPECT_EQ(two.getHorizontal(), 16);
    EXPECT_EQ(two.getVertical(), 8);
    CCUIPadding three;
    three.setValues(3, 1.0, 2.0, 3.0);
    EXPECT_EQ(three.left, three.right);
    EXPECT_EQ(three.left, 2);
    CCUIMargin same;
    same.setValues(3, 1.0, 2.0, 3.0);
    EXPECT_TRUE(static_cast<const CCUISpacing&>(same) == three);
    // A count of 0 or below leaves the sides as they were, so the margin still equals the padding
    // set from the same three numbers.
    same.setValues(0);
    EXPECT_TRUE(static_cast<const CCUISpacing&>(same) == three);
    same.setValues(-1);
    EXPECT_TRUE(static_cast<const CCUISpacing&>(same) == three);
}

}  // namespace
