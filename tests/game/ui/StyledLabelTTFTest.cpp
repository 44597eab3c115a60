// Styled labels over the bundle's fonts, and the line breaking of the custom TrueType label.
#include "game/ui/StyledLabelTTF.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/LabelTTF.h"
#include "ViewMetrics.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CCCustomLabel.h"
#include "game/ui/PixelPerfectTTF.h"
#include "game/ui/StyleSheet.h"
#include "support/TestFonts.h"

namespace {

using cocos2d::Size;

// Copies a shared style and replaces only the layout fields, so the sheet itself stays untouched.
// Alignment 0 is left and 2 is right; Size::ZERO means no box. With grow set, the dimensions are
// added to the text's size instead of fixing a box.
Style::FontStyle styleWith(int alignment, Size dimensions, bool grow) {
    Style::FontStyle style = StyleSheet::navBarButton;
    style.hAlignment = alignment;
    style.dimensions = dimensions;
    style.grow = grow;
    return style;
}

class StyledLabelTTFTest : public BundleUIFixture {
protected:
    // Goes through both wrappers to the cocos2d label that draws, where the font size, alignment
    // and box really end up.
    static cocos2d::Label* inner(StyledLabelTTF* label) { return label->getLabel()->getRenderLabel(); }
};

TEST_F(StyledLabelTTFTest, TheFontSizeIsScaledAndRoundedHalvesUp) {
    // A static shared by all labels, so it is set before create. A product of 19.5, as from 13 x
    // 1.5, rounds up to the 20 expected here.
    ViewMetrics::fontScaleFactor = 1.5f;
    StyledLabelTTF* label = StyledLabelTTF::create("Back", StyleSheet::navBarButton);
    EXPECT_FLOAT_EQ(inner(label)->getSystemFontSize(), 20);
    EXPECT_NE(dynamic_cast<PixelPerfectTTF*>(label->getLabel()), nullptr);
    // The third argument picks the kind of inner label: left out, it gives a PixelPerfectTTF, and
    // false gives another class.
    EXPECT_EQ(dynamic_cast<PixelPerfectTTF*>(
                  StyledLabelTTF::create("Back", StyleSheet::navBarButton, false)->getLabel()),
              nullptr);
    EXPECT_EQ(label->getColor(), cocos2d::Color3B(255, 255, 255));
    EXPECT_EQ(label->getContentSize(), label->getLabel()->getContentSize());
}

struct AlignCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int alignment;
    Size dimensions;
    bool grow;
    cocos2d::TextHAlignment expected;
};

class StyledLabelAlignTest : public StyledLabelTTFTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(StyledLabelAlignTest, TheAlignmentCountsOnlyInAFixedBox) {
    const AlignCase& c = GetParam();
    StyledLabelTTF* label = StyledLabelTTF::create("Hi", styleWith(c.alignment, c.dimensions, c.grow));
    EXPECT_EQ(inner(label)->getHorizontalAlignment(), c.expected);
}

// Left and right take effect only with a box and without grow. The last case has the same
// 100-point width as RightInBox, yet falls back to centre because growing leaves no fixed box to
// align in.
INSTANTIATE_TEST_SUITE_P(
    Styles, StyledLabelAlignTest,
    ::testing::Values(AlignCase{"RightNoBox", 2, Size::ZERO, false, cocos2d::TextHAlignment::CENTER},
                      AlignCase{"LeftNoBox", 0, Size::ZERO, false, cocos2d::TextHAlignment::CENTER},
                      AlignCase{"RightInBox", 2, Size(100, 0), false, cocos2d::TextHAlignment::RIGHT},
                      AlignCase{"LeftInBox", 0, Size(100, 0), false, cocos2d::TextHAlignment::LEFT},
                      AlignCase{"RightGrowing", 2, Size(100, 0), true, cocos2d::TextHAlignment::CENTER}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST_F(StyledLabelTTFTest, ARightAlignedBoxDrawsTheTextAtItsRightEnd) {
    StyledLabelTTF* label = StyledLabelTTF::create("Hi", styleWith(2, Size(100, 0), false));
    label->setAnchorPoint(cocos2d::Vec2::ZERO);
    label->setPosition(100, 100);
    scene()->addChild(label);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    // Starts beyond the scanned columns, 100 to 199, so if no text is drawn it stays 480 and the
    // check against 200 fails.
    int leftmost = 480;
    for (int x = 100; x < 200; ++x) {
        for (int y = 100; y < 100 + static_cast<int>(label->getContentSize().height); ++y) {
            // The text is light on a dark background, so a red channel above half marks a glyph
            // and skips faint edge pixels.
            if (pixel(frame, x, y)[0] > 128) leftmost = std::min(leftmost, x);
        }
    }
    EXPECT_GT(leftmost, 150) << "the text sits in the right half of the 100-point box";
    EXPECT_LT(leftmost, 200);
}

TEST_F(StyledLabelTTFTest, GrowingAddsTheDimensionsToTheTextsSize) {
    StyledLabelTTF* plain = StyledLabelTTF::create("Grow", styleWith(1, Size::ZERO, false));
    // A zero width adds nothing, so only the height changes, by 10.
    StyledLabelTTF* grown = StyledLabelTTF::create("Grow", styleWith(1, Size(0, 10), true));
    EXPECT_FLOAT_EQ(grown->getContentSize().height, plain->getContentSize().height + 10);
    EXPECT_FLOAT_EQ(grown->getContentSize().width, plain->getContentSize().width);
}

TEST_F(StyledLabelTTFTest, AStyleWithoutABoxKeepsTheEarlierBox) {
    StyledLabelTTF* label = StyledLabelTTF::create("Box", styleWith(0, Size(100, 30), false));
    // Zero dimensions mean "leave the box alone", not "remove it", so a label reused with a
    // boxless style still wraps and aligns in its old 100 x 30 box.
    label->setFontStyle(styleWith(0, Size::ZERO, false));
    EXPECT_EQ(inner(label)->getDimensions(), Size(100, 30));
}

TEST_F(StyledLabelTTFTest, ScalingScalesOnlyTheInnerLabel) {
    StyledLabelTTF* label = StyledLabelTTF::create("Scale", StyleSheet::navBarButton);
    const Size before = label->getContentSize();
    // The scale goes to the inner label and the wrapper still reports 1 and its old size. Layout
    // code that reads the wrapper therefore doesn't see the scaling.
    label->setScale(2);
    EXPECT_EQ(label->getContentSize(), before);
    EXPECT_FLOAT_EQ(label->getScale(), 1);
    EXPECT_FLOAT_EQ(label->getLabel()->getScale(), 2);
}

TEST_F(StyledLabelTTFTest, OpacityVisibilityAndAnchorReachTheInnerLabel) {
    StyledLabelTTF* label = StyledLabelTTF::create("Fade", StyleSheet::navBarButton);
    label->setOpacity(40);
    EXPECT_EQ(label->getOpacity(), 40);
    EXPECT_EQ(label->getLabel()->getOpacity(), 40);
    label->setVisible(false);
    EXPECT_FALSE(label->getLabel()->isVisible());
    label->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
    // The anchor stays on the wrapper. The inner label keeps its lower left anchor, and as both
    // have the same size it fills the wrapper exactly.
    EXPECT_EQ(label->getLabel()->getAnchorPoint(), cocos2d::Vec2::ZERO);
    label->setString("Longer text");
    EXPECT_EQ(label->getString(), "Longer text");
    // The wrapper's size is a copy of the inner label's, so setString has to refresh it.
    EXPECT_EQ(label->getContentSize(), label->getLabel()->getContentSize());
}

struct BreakCase {
    const char* name;
    const char* text;
    int lines;
};

class CCCustomLabelBreakTest : public StyledLabelTTFTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(CCCustomLabelBreakTest, LinesBreakWhereMixedTextAllowsIt) {
    CCCustomLabel* label =
        CCCustomLabel::createWithTTFCustom(GetParam().text, cctest::kDejaVuSans, 20, Size(60, 0),
                                           cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    ASSERT_NE(label, nullptr);
    scene()->addChild(label);
    stepFrame();
    EXPECT_EQ(label->getStringNumLines(), GetParam().lines);
}

// The first and last texts contain no space, so more than one line proves a break between
// characters. The second has one space and the third is short enough to need no break.
INSTANTIATE_TEST_SUITE_P(Texts, CCCustomLabelBreakTest,
                         ::testing::Values(BreakCase{"LongWordBreaksInside", "ABCDEFGHIJKL", 3},
                                           BreakCase{"TwoWordsBreakAtTheSpace", "ABC DEFGH", 2},
                                           BreakCase{"ShortTextStaysOneLine", "AB", 1},
                                           BreakCase{"OnlyChineseBreaksBetweenCharacters",
                                                     "\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587", 2}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

// A font that can't be loaded gives null rather than a label without text, so callers have to test
// the result before using it.
TEST_F(StyledLabelTTFTest, TheCustomLabelOfAMissingFontIsNull) {
    EXPECT_EQ(CCCustomLabel::createWithTTFCustom("x", "fonts/NoSuchFont.ttf", 12, Size(50, 0),
                                                 cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP),
              nullptr);
}

}  // namespace
