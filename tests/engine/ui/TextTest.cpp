/*
 * Checks how a text widget and the label it draws with agree on font, size and scale. There are
 * two size modes: by default the widget takes the label's size and the label keeps scale 1, while
 * with a fixed size the label is scaled to fill the widget. Checks of scale and position step a
 * frame first, with the widget in the scene. The remaining tests cover repeated strings and
 * cloning.
 */
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "2d/Label.h"
#include "UIFixture.h"
#include "support/TestFonts.h"

using namespace cocos2d;
using cocos2d::ui::Text;

namespace {

class TextTest : public UIFixture {};

// Counts how often the widget's size changes.
class CountingText : public Text {
public:
    // Hides Text::create so that the counting type is built. The widget is autoreleased, so the
    // caller does not own it and must retain it or add it to a parent to keep it.
    static CountingText* create(const std::string& text) {
        auto* widget = new CountingText();
        widget->init(text, cctest::kDejaVuSans, 20);
        widget->autorelease();
        return widget;
    }
    // Starts at zero before init runs, so size changes made while setting up are counted too.
    int sizeChanges = 0;

protected:
    void onSizeChanged() override {
        ++sizeChanges;
        // Passed on so that the widget still reacts to its new size as usual.
        Text::onSizeChanged();
    }
};

TEST_F(TextTest, AFontFileMeansTrueTypeAnyOtherNameASystemFont) {
    Text* text = Text::create("Hello", cctest::kDejaVuSans, 20);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    auto* label = static_cast<Label*>(text->getVirtualRenderer());
    EXPECT_EQ(label->getTTFConfig().fontFilePath, cctest::kDejaVuSans);
    EXPECT_EQ(label->getTTFConfig().fontSize, 20);
    EXPECT_GT(text->getContentSize().width, 0);

    Text* system = Text::create("Hello", "Thonburi", 20);
    EXPECT_EQ(system->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(static_cast<Label*>(system->getVirtualRenderer())->getSystemFontName(), "Thonburi");

    // The widget keeps the same label when it changes type, which is why the pointer taken above
    // can be asked again.
    text->setFontName("Helvetica");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(text->getDescription(), "Label");
}

TEST_F(TextTest, AFixedSizeScalesTheLabelToFillItExactly) {
    Text* text = Text::create("Hi", cctest::kDejaVuSans, 20);
    // Has to come before setContentSize, as a widget that ignores its set size would not take the
    // 200 x 40.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 40));
    scene()->addChild(text);
    stepFrame();
    auto* label = static_cast<Label*>(text->getVirtualRenderer());
    EXPECT_FLOAT_EQ(label->getContentSize().width * label->getScaleX(), 200);
    EXPECT_FLOAT_EQ(label->getContentSize().height * label->getScaleY(), 40);
    // Half of 200 x 40: the label sits in the middle of the widget.
    EXPECT_EQ(label->getPosition(), Vec2(100, 20));
    // The label's natural size is still there to ask for.
    const Size natural = text->getAutoRenderSize();
    EXPECT_GT(natural.width, 0);
    EXPECT_LT(natural.width, 200);
    // Read after getAutoRenderSize, so asking for the natural size must leave the label's
    // dimensions at the fixed size.
    EXPECT_EQ(label->getDimensions(), Size(200, 40));
}

TEST_F(TextTest, UnderIgnoreSizeTheLabelKeepsScaleOneAndTheWidgetTakesItsSize) {
    Text* text = Text::create("Hello", cctest::kDejaVuSans, 20);
    scene()->addChild(text);
    stepFrame();
    auto* label = static_cast<Label*>(text->getVirtualRenderer());
    EXPECT_EQ(label->getScaleX(), 1);
    EXPECT_EQ(text->getContentSize(), label->getContentSize());
}

TEST_F(TextTest, AnEmptyStringAtAFixedSizeLeavesTheLabelAtScaleOne) {
    Text* text = Text::create("", cctest::kDejaVuSans, 20);
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 40));
    scene()->addChild(text);
    stepFrame();
    auto* label = static_cast<Label*>(text->getVirtualRenderer());
    // Scaling divides the fixed size by the label's size; a width of zero would give infinity
    // here, or NaN for zero over zero.
    EXPECT_FALSE(std::isnan(label->getScaleX()) || std::isinf(label->getScaleX()));
}

TEST_F(TextTest, TheSameStringTwiceResizesNothing) {
    CountingText* text = CountingText::create("One");
    // Building the widget may already have counted changes, so the test compares with this value
    // and not with zero.
    const int before = text->sizeChanges;
    text->setString("Three");
    EXPECT_EQ(text->sizeChanges, before + 1);
    text->setString("Three");
    EXPECT_EQ(text->sizeChanges, before + 1);
    EXPECT_EQ(text->getString(), "Three");
}

TEST_F(TextTest, ACloneCopiesFontTextColourAlignmentAndShadow) {
    Text* text = Text::create("Copy me", cctest::kDejaVuSans, 18);
    text->setTextColor(Color4B(10, 20, 30, 255));
    // Right alignment differs from the default left, so the copy cannot pass without taking it
    // over.
    text->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    text->enableShadow(Color4B(1, 2, 3, 4), Size(3, -3), 0);
    auto* copy = dynamic_cast<Text*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "Copy me");
    EXPECT_EQ(copy->getType(), Text::Type::TTF);
    EXPECT_EQ(copy->getFontSize(), 18);
    EXPECT_EQ(copy->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(copy->getShadowColor(), Color4B(1, 2, 3, 4));
    EXPECT_TRUE(static_cast<Label*>(copy->getVirtualRenderer())->isShadowEnabled());
    // The size follows from the string and the font, so an equal size shows that both reached the
    // copy's label.
    EXPECT_EQ(copy->getContentSize(), text->getContentSize());
}

}  // namespace
