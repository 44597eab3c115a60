/*
 * Checks a label that lays out a text and an icon side by side or stacked, and the shared styles
 * such labels are made from. The fixture pins the font scale to 1, and styleWith gives the text a
 * fixed box, so positions can be worked out by hand from the text's size, the icon's size and the
 * gap. Layout tests read the children's places, and a few also draw a frame and look at pixels.
 * StyleSheetTest builds on the same fixture and draws the sheet's own styles.
 */
#include "game/ui/StyledLabelTTFWithIcon.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/LabelTTF.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "ViewMetrics.h"
#include "game/ui/ArtFixture.h"
#include "game/ui/StyleSheet.h"

using namespace cocos2d;

namespace {

// A 10 x 10 red icon; the text box fixed at 20 x 10 (or 20 x 30) so that sizes are exact.
class StyledLabelTTFWithIconTest : public gametest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        // The scale is a static that outlives the test, so it is saved here and put back in
        // TearDown; StyleSheetTest, which sets it to 2, relies on that too.
        fontScale = ViewMetrics::fontScaleFactor;
        ViewMetrics::fontScaleFactor = 1;
        frame("icon.png", 10, 10, 255, 0, 0);
        frame("wide.png", 16, 4, 0, 255, 0);
    }
    void TearDown() override {
        ViewMetrics::fontScaleFactor = fontScale;
        ArtFixture::TearDown();
    }

    // Placement 0 puts the icon first, 1 the text first and 2 stacks them. Alignment 0 lines up
    // the tops and 1 the middles, while 7 stands for the bottoms in the cases below. The text box
    // is 20 wide whatever the text, so widths don't depend on the font.
    static Style::IconStyle styleWith(int placement, int alignment, float gap, float textHeight = 10) {
        Style::IconStyle style = StyleSheet::gameResultsCoinIcon;
        style.fontSize = 8;
        style.dimensions = Size(20, textHeight);
        style.iconFrame = "icon.png";
        style.iconPosition = placement;
        style.iconVAlignment = alignment;
        style.spacing = gap;
        return style;
    }
    StyledLabelTTFWithIcon* make(const Style::IconStyle& style, const char* text = "12") {
        StyledLabelTTFWithIcon* label = StyledLabelTTFWithIcon::create(text, style);
        EXPECT_NE(label, nullptr);
        // Makes setPosition name the lower left corner, so a child's place adds directly to the
        // label's.
        label->setAnchorPoint(Vec2::ZERO);
        return label;
    }

    float fontScale = 1;
};

TEST_F(StyledLabelTTFWithIconTest, TextFirstWithGap2PutsTheIconAt22OnScreen) {
    StyledLabelTTFWithIcon* label = make(styleWith(1, 1, 2));
    label->setPosition(Vec2(100, 100));
    scene()->addChild(label);
    // 20 of text + 2 of gap + 10 of icon = 32, and the icon starts at 20 + 2 = 22. On screen it
    // covers 122 to 132, hence the probes just inside at 123 and 131 and just outside at 121 and
    // 133.
    EXPECT_EQ(label->getContentSize(), Size(32, 10));
    EXPECT_EQ(label->getIcon()->getPosition(), Vec2(22, 0));
    stepFrame();
    const cctest::RgbaImage f = readFrame();
    EXPECT_TRUE(isColor(f, 123, 105, 255, 0, 0));
    EXPECT_TRUE(isColor(f, 131, 105, 255, 0, 0));
    EXPECT_FALSE(isColor(f, 121, 105, 255, 0, 0));
    EXPECT_FALSE(isColor(f, 133, 105, 255, 0, 0));
}

struct LayoutCase {
    const char* name;
    int placement, alignment;
    float textHeight;
    Size box;
    Vec2 icon, text;
};

class StyledLabelTTFWithIconLayout : public StyledLabelTTFWithIconTest,
                                     public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StyledLabelTTFWithIconLayout, TheBoxAndPlacesFollowTheStyle) {
    const LayoutCase& c = GetParam();
    StyledLabelTTFWithIcon* label = make(styleWith(c.placement, c.alignment, 4, c.textHeight));
    EXPECT_EQ(label->getContentSize(), c.box);
    EXPECT_EQ(label->getIcon()->getPosition(), c.icon);
    EXPECT_EQ(label->getLabel()->getPosition(), c.text);
    EXPECT_EQ(label->getIcon()->getAnchorPoint(), Vec2::ZERO);
}

// With a gap of 4 the side-by-side width is 20 + 4 + 10 = 34. Icon first puts the text at 10 + 4 =
// 14; text first puts the icon at 20 + 4 = 24. In a height of 30 the icon's y is 30 - 10 = 20 for
// tops, 20 / 2 = 10 for centred and 0 for bottoms. Stacking ignores the gap and sets both at x =
// 10, half the text's width. An unknown placement uses the text-first places, but the box is 0
// wide.
INSTANTIATE_TEST_SUITE_P(
    Styles, StyledLabelTTFWithIconLayout,
    ::testing::Values(
        LayoutCase{"icon_first_centred", 0, 1, 30, Size(34, 30), Vec2(0, 10), Vec2(14, 0)},
        LayoutCase{"icon_first_tops", 0, 0, 30, Size(34, 30), Vec2(0, 20), Vec2(14, 0)},
        LayoutCase{"text_first_bottoms", 1, 7, 30, Size(34, 30), Vec2(24, 0), Vec2(0, 0)},
        LayoutCase{"odd_placement_counts_as_text_first", 5, 1, 10, Size(0, 10), Vec2(24, 0), Vec2(0, 0)},
        LayoutCase{"stacked_on_the_middle", 2, 1, 30, Size(20, 30), Vec2(10, 10), Vec2(10, 0)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(StyledLabelTTFWithIconTest, NewTextAndNewIconLayOutAgain) {
    Style::IconStyle style = styleWith(0, 1, 4);
    // Without a fixed box the text's width follows its glyphs, which lets a longer string change
    // the layout.
    style.dimensions = Size::ZERO;
    StyledLabelTTFWithIcon* label = make(style, "1");
    const float narrow = label->getContentSize().width;
    const float oneDigit = label->getLabel()->getContentSize().width;
    label->setString("10");
    const float twoDigits = label->getLabel()->getContentSize().width;
    EXPECT_GT(twoDigits, oneDigit);
    // The icon's 10 and the gap of 4 stay the same, so the label grows by exactly what the text
    // grew.
    EXPECT_FLOAT_EQ(label->getContentSize().width, narrow + (twoDigits - oneDigit));
    EXPECT_EQ(label->getIcon()->getPosition().x, 0);

    label->setIcon("wide.png");
    EXPECT_FLOAT_EQ(label->getContentSize().width, twoDigits + 16 + 4);
    // The icon comes first, so the text moves to 16 + 4 = 20.
    EXPECT_EQ(label->getLabel()->getPosition().x, 20);
    // setIcon changes the picture but not the stored style, so the style can't be used to find out
    // which icon is showing.
    EXPECT_STREQ(label->getIconStyle().iconFrame, "icon.png");
    // The text and one icon: the new icon replaces the old one instead of joining it.
    EXPECT_EQ(label->getChildrenCount(), 2);
}

TEST_F(StyledLabelTTFWithIconTest, HidingAndFadingReachTheIconScalingDoesNot) {
    StyledLabelTTFWithIcon* label = make(styleWith(1, 1, 2));
    label->setVisible(false);
    EXPECT_FALSE(label->getIcon()->isVisible());
    EXPECT_FALSE(label->getLabel()->isVisible());
    label->setOpacity(40);
    EXPECT_EQ(label->getIcon()->getOpacity(), 40);
    label->setScale(2);
    // Only the text is scaled. The icon and the reported size stay as laid out, so a scaled
    // label's text can outgrow its box.
    EXPECT_FLOAT_EQ(label->getIcon()->getScale(), 1);
    EXPECT_FLOAT_EQ(label->getLabel()->getScale(), 2);
    EXPECT_EQ(label->getContentSize(), Size(32, 10));
}

// A frame missing from the bundle: the placeholder takes the icon's place, so that the text keeps the
// layout it has beside an icon, and the log names the frame once however many labels ask.
TEST_F(StyledLabelTTFWithIconTest, AMissingIconFrameIsStoodInForAndNamedOnce) {
    Style::IconStyle style = styleWith(1, 1, 2);
    style.iconFrame = "no_such_icon.png";
    // Capturing starts before the first label is made, as that one writes the line; the second
    // label and setIcon then ask for the same frame again.
    testing::internal::CaptureStdout();
    StyledLabelTTFWithIcon* label = make(style);
    make(style);
    label->setIcon("no_such_icon.png");
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "sprite frame 'no_such_icon.png' is missing; a placeholder stands in";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // Searches on from just past the first hit. If there was none, at + 1 wraps round to 0 and
    // this check passes, so the one above must report that case.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "told twice\n" << log;
    const float side = BundleFrame::kPlaceholderPoints;
    ASSERT_NE(label->getIcon(), nullptr);
    EXPECT_EQ(label->getIcon()->getContentSize(), Size(side, side));
    // Text first, 20 wide, then the gap of 2 and the placeholder, centred on the text's height.
    EXPECT_EQ(label->getContentSize(), Size(20 + 2 + side, 10));
    // The y goes negative when the placeholder is taller than the 10-point text; the label's
    // height stays the text's.
    EXPECT_EQ(label->getIcon()->getPosition(), Vec2(22, (10 - side) / 2));
    label->setVisible(false);
    EXPECT_FALSE(label->getIcon()->isVisible());
}

// --- The shared style sheet, drawn through the labels that take it ---

class StyleSheetTest : public StyledLabelTTFWithIconTest {
protected:
    // Pixels of exactly the colour inside the label's box.
    int pixelsOf(const Style::FontStyle& style, const Color3B& colour) {
        StyledLabelTTF* label = StyledLabelTTF::create("HHHH", style);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(Vec2(10, 10));
        scene()->addChild(label);
        stepFrame();
        const cctest::RgbaImage f = readFrame();
        int count = 0;
        // Scans nearly the whole screen rather than the label's measured box, which works because
        // the label is the only thing these tests draw. Blended edge pixels don't match the exact
        // colour and aren't counted.
        for (int x = 10; x < 470; ++x)
            for (int y = 10; y < 310; ++y) count += isColor(f, x, y, colour.r, colour.g, colour.b) ? 1 : 0;
        // Lets a test call this several times without an earlier label adding to the count.
        label->removeFromParent();
        return count;
    }
    static float fontSizeOf(StyledLabelTTF* label) { return label->getLabel()->getRenderLabel()->getSystemFontSize(); }
};

TEST_F(StyleSheetTest, TheTitleDrawsWhiteAndTheChatLabelGrey) {
    EXPECT_GT(pixelsOf(StyleSheet::gameResultsTitle, Color3B(255, 255, 255)), 50);
    EXPECT_GT(pixelsOf(StyleSheet::gameResultsChatLabel, Color3B(166, 166, 166)), 50);
    // No white at all shows that the grey replaces the default colour rather than being drawn over
    // it.
    EXPECT_EQ(pixelsOf(StyleSheet::gameResultsChatLabel, Color3B(255, 255, 255)), 0);
}

TEST_F(StyleSheetTest, AtFontScale2TheChatLabelIs36AndA13PointStyle26) {
    // Set before the labels are made: 18 x 2 = 36 and 13 x 2 = 26.
    ViewMetrics::fontScaleFactor = 2;
    EXPECT_FLOAT_EQ(fontSizeOf(StyledLabelTTF::create("a", StyleSheet::gameResultsChatLabel)), 36);
    EXPECT_FLOAT_EQ(fontSizeOf(StyledLabelTTF::create("a", StyleSheet::gameResultsSubtitle)), 26);
    EXPECT_FLOAT_EQ(fontSizeOf(StyledLabelTTF::create("a", StyleSheet::gameResultsNameLabel)), 26);
}

TEST_F(StyleSheetTest, EveryResultsStyleCentresItsText) {
    // Listed by hand, so a new results style is checked only once it is added here.
    const Style::FontStyle fonts[] = {StyleSheet::gameResultsTitle,         StyleSheet::gameResultsSubtitle,
                                      StyleSheet::gameResultsLossSubtitle,  StyleSheet::gameResultsNameLabel,
                                      StyleSheet::gameResultsButtonLabel,   StyleSheet::gameResultsStreakLabel,
                                      StyleSheet::gameResultsChatLabel,     StyleSheet::gameResultsCoinValueLabel};
    for (const Style::FontStyle& style : fonts) {
        StyledLabelTTF* label = StyledLabelTTF::create("a", style);
        EXPECT_EQ(label->getLabel()->getRenderLabel()->getHorizontalAlignment(), TextHAlignment::CENTER)
            << style.fontName;
    }
    for (const Style::IconStyle& style : {StyleSheet::gameResultsCoinIcon, StyleSheet::gameResultsStarIcon}) {
        // 0 would mean left in a fixed box; the text still comes out centred because alignment
        // doesn't count without one.
        EXPECT_EQ(style.hAlignment, 0);
        StyledLabelTTF* label = StyledLabelTTF::create("a", style);
        EXPECT_EQ(label->getLabel()->getRenderLabel()->getHorizontalAlignment(), TextHAlignment::CENTER);
    }
    EXPECT_STREQ(StyleSheet::gameResultsCoinIcon.iconFrame, "UIAtlas/ResultsIcon-Coin.png");
    EXPECT_STREQ(StyleSheet::gameResultsStarIcon.iconFrame, "UIAtlas/ResultsIcon-Star.png");
    // Placement 1, alignment 1 and gap 2 give the text-first layout that the first test above
    // checks on screen.
    EXPECT_EQ(StyleSheet::gameResultsStarIcon.iconPosition, 1);
    EXPECT_EQ(StyleSheet::gameResultsStarIcon.iconVAlignment, 1);
    EXPECT_EQ(StyleSheet::gameResultsStarIcon.spacing, 2);
}

}  // namespace
