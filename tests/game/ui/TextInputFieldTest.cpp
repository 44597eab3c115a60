/*
 * Draws a three-piece text field from a generated sprite sheet and checks its layout, pixels,
 * placeholder and click handling. loadPieces paints a small sheet, writes it to a temporary folder
 * and registers its frames in the shared sprite frame cache. That has to happen before
 * TextInputField::create, which gives null when the pieces are absent. Checks on drawn pixels and
 * taps also need the field added to the scene, while the layout checks read the node directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "LocalizationManager.h"
#include "TextInputField.h"
#include "engine/ui/UIFixture.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

namespace {

// The three pieces in solid colours: left end red, middle green, right end blue, each 10 x 20 but
// the middle 4 wide.
class TextInputFieldTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        DisplaySettings::init();
    }
    void TearDown() override {
        // The frame cache is a process-wide singleton, so it is dropped here to keep one test's
        // pieces out of the next; the test that expects create to fail depends on that.
        cocos2d::SpriteFrameCache::destroyInstance();
        UIFixture::TearDown();
    }

    void loadPieces() {
        std::vector<cctest::SheetFrame> frames = {frame("chat_input_left.png", 10), frame("chat_input_right.png", 10),
                                                  frame("chat_input_stretcher.png", 4)};
        cctest::SpriteSheet sheet = cctest::makeSpriteSheet(frames, 64);
        // Row i colours frame i, so the rows follow the list above (left, right, middle) and not
        // the order on screen. Another piece needs a row here too, or the loop reads past the
        // table.
        const uint8_t colours[3][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
        for (size_t i = 0; i < sheet.frames.size(); ++i) paint(sheet, sheet.frames[i], colours[i]);
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            cctest::writeSpriteSheet(_folder, "chat", sheet, 2));
    }

    static cctest::SheetFrame frame(const std::string& name, int width) {
        cctest::SheetFrame f;
        f.name = name;
        // The source size equals the packed size, so the piece counts as untrimmed. No position is
        // set here, which is why paint works on the frames of the built sheet.
        f.width = f.sourceWidth = width;
        f.height = f.sourceHeight = 20;
        return f;
    }

    static void paint(cctest::SpriteSheet& sheet, const cctest::SheetFrame& f, const uint8_t rgb[3]) {
        for (int y = f.y; y < f.y + f.height; ++y) {
            for (int x = f.x; x < f.x + f.width; ++x) {
                // Rows are stored one after another at four bytes a pixel: in a texture 64 wide, x
                // 3, y 2 starts at byte (2 * 64 + 3) * 4 = 524.
                uint8_t* p = sheet.texture.pixels.data() + (static_cast<size_t>(y) * sheet.texture.width + x) * 4;
                p[0] = rgb[0];
                p[1] = rgb[1];
                p[2] = rgb[2];
                p[3] = 255;
            }
        }
    }

    cctest::TempFolder _folder;
};

TEST_F(TextInputFieldTest, AtTheVisibleWidthTheEndsSitAtTheEdgesAndTheMiddleFillsTheRest) {
    loadPieces();
    TextInputField* field = TextInputField::create();
    ASSERT_NE(field, nullptr);
    // The placeholder would otherwise draw its text over the middle piece, whose pixels are
    // sampled below.
    field->getPlaceholderLabel()->setVisible(false);
    field->setPosition(cocos2d::Vec2(240, 20));  // centred: it spans y 10 to 30
    scene()->addChild(field);
    // With ends of 10 each, the middle is stretched from 4 to 460 and covers x 10 up to 470.
    EXPECT_EQ(field->getContentSize(), cocos2d::Size(480, 20));

    stepFrame();
    cctest::RgbaImage frame = readFrame();
    EXPECT_TRUE(isColor(frame, 0, 20, 255, 0, 0));
    EXPECT_TRUE(isColor(frame, 9, 20, 255, 0, 0));
    // The middle's outer texels blend with the sheet's gap when stretched: only its colour is checked.
    for (int x : {10, 469}) {
        const uint8_t* p = pixel(frame, x, 20);
        EXPECT_TRUE(p[0] == 0 && p[1] > 0 && p[2] == 0) << "x " << x;
    }
    EXPECT_TRUE(isColor(frame, 240, 20, 0, 255, 0));
    EXPECT_TRUE(isColor(frame, 470, 20, 0, 0, 255));
    EXPECT_TRUE(isColor(frame, 479, 20, 0, 0, 255));
    EXPECT_TRUE(isColor(frame, 240, 31, 0, 0, 0)) << "the field is 20 points high";
    EXPECT_TRUE(isColor(frame, 240, 9, 0, 0, 0));
}

TEST_F(TextInputFieldTest, AFractionalWidthLeavesTheMiddleWithinOnePoint) {
    loadPieces();
    TextInputField* field = TextInputField::create();
    ASSERT_NE(field, nullptr);
    // The middle would need 300.7 - 20 = 280.7 but gets 280, so it ends at 10 + 280 = 290 and the
    // right end at 300. The 0.7 left over stays uncovered, while the content size keeps the full
    // 300.7.
    field->Layout(300.7f);
    float middleEnd = field->getStretcher()->getBoundingBox().getMaxX();
    EXPECT_FLOAT_EQ(field->getStretcher()->getBoundingBox().getMinX(), 10);
    EXPECT_FLOAT_EQ(middleEnd, 290);
    EXPECT_FLOAT_EQ(field->getRightEnd()->getPositionX(), middleEnd);
    float rightEdge = field->getRightEnd()->getBoundingBox().getMaxX();
    EXPECT_LE(300.7f - rightEdge, 1.0f);
    EXPECT_GE(300.7f - rightEdge, 0.0f);
    EXPECT_EQ(field->getContentSize(), cocos2d::Size(300.7f, 20));
}

TEST_F(TextInputFieldTest, ShowsTheGreyPlaceholderBesideTheLeftEnd) {
    loadPieces();
    TextInputField* field = TextInputField::create();
    ASSERT_NE(field, nullptr);
    cocos2d::Label* label = field->getPlaceholderLabel();
    EXPECT_EQ(label->getString(), LocalizationManager::GetInstance()->GetLanguageString("chat.comment"));
    EXPECT_EQ(label->getColor(), cocos2d::Color3B::GRAY);
    // The label is placed by its centre: past the left end (10), a gap of 5 and half its own
    // width. A label 60 wide would sit at x 45.
    EXPECT_FLOAT_EQ(label->getPositionX(), 10 + label->getContentSize().width / 2 + 5);
    EXPECT_FLOAT_EQ(label->getPositionY(), 10);
}

TEST_F(TextInputFieldTest, ATapReachesTheOwner) {
    loadPieces();
    TextInputField* field = TextInputField::create();
    ASSERT_NE(field, nullptr);
    int taps = 0;
    field->addClickEventListener([&](cocos2d::Ref*) { ++taps; });
    field->setPosition(cocos2d::Vec2(240, 20));
    scene()->addChild(field);
    tap(240, 20);
    // The field covers y 10 to 30, so this tap lands above it and must not be counted.
    tap(240, 35);
    EXPECT_EQ(taps, 1);
}

TEST_F(TextInputFieldTest, IsNotMadeWithoutItsPieces) { EXPECT_EQ(TextInputField::create(), nullptr); }

}  // namespace
