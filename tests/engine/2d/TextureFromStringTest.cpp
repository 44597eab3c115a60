/*
 * Checks the textures that Texture2D renders from strings, first by their properties and then by
 * the pixels they leave in a drawn frame. The tests share one 100 by 50 text box and vary its
 * alignment. Two of the settings they touch are global, so the fixture resets them after each
 * test.
 */
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "DrawingFixture.h"
#include "base/FontDefinition.h"
#include "renderer/Texture2D.h"
#include "support/TestFonts.h"

USING_NS_CC;

namespace {

class TextureFromStringTest : public DrawingFixture {
protected:
    // The default pixel format and the scale factor outlive a test, so both go back before the
    // base fixture tears down.
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::DEFAULT);
        Director::getInstance()->setContentScaleFactor(1.0f);
        DrawingFixture::TearDown();
    }

    static FontDefinition boxed(TextHAlignment h, TextVAlignment v) {
        FontDefinition def;
        def.fontName = cctest::kDejaVuSans;
        def.fontSize = 20;
        def.dimensions = Size(100, 50);
        def.alignment = h;
        def.vertAlignment = v;
        return def;
    }
};

TEST_F(TextureFromStringTest, EmptyTextMakesNoTexture) {
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithString("", boxed(TextHAlignment::LEFT, TextVAlignment::TOP)));
    // Null is treated like the empty string: the call returns false and the GL name stays 0.
    EXPECT_FALSE(texture->initWithString(nullptr, boxed(TextHAlignment::LEFT, TextVAlignment::TOP)));
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}

TEST_F(TextureFromStringTest, SizesScaleWithContentScaleFactorAndDefaultFormatApplies) {
    // Both settings must precede initWithString, which reads them. The box is in points: 100 by 50
    // at factor 2 gives 200 by 100 pixels, while the content size stays 100 by 50.
    Director::getInstance()->setContentScaleFactor(2.0f);
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::A8);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("Hi", boxed(TextHAlignment::LEFT, TextVAlignment::TOP)));
    EXPECT_EQ(texture->getPixelsWide(), 200);
    EXPECT_EQ(texture->getPixelsHigh(), 100);
    EXPECT_EQ(texture->getContentSize(), Size(100, 50));
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::A8);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();
}

// Bottom and centre: the device is asked for 0x23, so the text stands on the bottom edge, centred.
TEST_F(TextureFromStringTest, BottomCentreTextStandsOnTheBottomEdge) {
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("Hi", boxed(TextHAlignment::CENTER, TextVAlignment::BOTTOM)));
    Sprite* sprite = Sprite::createWithTexture(texture);
    // The sprite holds its own reference, so the one from new can go.
    texture->release();
    sprite->setAnchorPoint(Vec2::ZERO);
    auto* root = Node::create();
    root->addChild(sprite);
    drawFrame(root);

    const cctest::RgbaImage frame = readFrame();
    // The starting bounds lie outside the frame, so a blank frame leaves bottom at -1 and fails
    // the checks below.
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.at(x, y)[3] == 0) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // The sprite covers rows 270..319 of the frame; the letters' baseline sits a descender above row 319.
    EXPECT_GE(top, 270);
    EXPECT_GE(bottom, 310);
    EXPECT_LE(bottom, 315);
    // The box is 100 wide from x = 0, so centred text has its middle near 50.
    EXPECT_NEAR((left + right) / 2.0, 50.0, 2.0);
}

}  // namespace
