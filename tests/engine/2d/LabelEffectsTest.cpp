/*
 * Checks label effects and the label kinds around them: outline, shadow, bold and underline on
 * TrueType text, program switching and letter sprites on the grid bitmap font, and system-font,
 * legacy and atlas labels. Effect tests build a label, draw it under a fresh root and compare the
 * frame with a stored golden image; the others read back state, quads or a pixel. Layout is lazy,
 * so several tests call getContentSize() just to force it before looking at what layout creates.
 */
#include <gtest/gtest.h>

#include <string>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/LabelAtlas.h"
#include "2d/LabelTTF.h"
#include "DrawingFixture.h"
#include "GridFont.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/TestFonts.h"

USING_NS_CC;

namespace {

class LabelEffectsTest : public DrawingFixture {
protected:
    Label* ttf(const std::string& text, float size = 40) {
        Label* label = Label::createWithTTF(text, cctest::kDejaVuSansBold, size);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer.
        EXPECT_NE(label, nullptr);
        label->setPosition(240, 160);
        label->setTextColor(Color4B(40, 120, 255, 255));
        return label;
    }

    void draw(Node* node) {
        Node* root = Node::create();
        root->addChild(node);
        drawFrame(root);
    }

    // Compares state pointers with the shared state of each listed program, so a node holding a
    // state of its own gives "other" even if its program is one of these.
    static std::string programName(Node* node) {
        for (const char* name : {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
                                 GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
                                 GLProgram::SHADER_NAME_LABEL_NORMAL, GLProgram::SHADER_NAME_LABEL_OUTLINE}) {
            if (node->getGLProgramState() == GLProgramState::getOrCreateWithGLProgramName(name)) return name;
        }
        return "other";
    }

    // Must stay above grid: members are built in declaration order, and grid writes its files into
    // this folder.
    cctest::TempFolder folder;
    cctest::GridFont grid{folder};
};

TEST_F(LabelEffectsTest, OutlineGolden) {
    Label* label = ttf("Ag");
    label->enableOutline(Color4B(255, 40, 40, 255), 3);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_LABEL_OUTLINE);
    draw(label);
    EXPECT_TRUE(matchesGolden("label_outline"));
}

TEST_F(LabelEffectsTest, ShadowGolden) {
    Label* label = ttf("Ag");
    // With y pointing up, the offset (4, -4) puts the shadow to the right of and below the
    // letters.
    label->enableShadow(Color4B(0, 0, 0, 200), Size(4, -4));
    draw(label);
    EXPECT_TRUE(matchesGolden("label_shadow"));
}

TEST_F(LabelEffectsTest, BoldGoldenAndKerningAddedOnce) {
    Label* label = ttf("Ag");
    label->enableBold();
    // The second call must change nothing: bold widens the spacing by 1, and a repeated call that
    // added again would give 2.
    label->enableBold();
    EXPECT_EQ(label->getAdditionalKerning(), 1.0f);
    draw(label);
    EXPECT_TRUE(matchesGolden("label_bold"));
}

TEST_F(LabelEffectsTest, UnderlineGoldenAndLineUnderEveryLine) {
    Label* label = ttf("Ag\nAg", 30);
    label->enableUnderline();
    // The return value is not needed; the call runs the layout, after which the underline node is
    // expected to exist.
    label->getContentSize();
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    draw(label);
    EXPECT_TRUE(matchesGolden("label_underline"));
    label->disableEffect(LabelEffect::UNDERLINE);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
}

// A plain bitmap label uses the program without a model-view-projection matrix. A shadow moves it
// to the one with the matrix, and removing the shadow must move it back. Glow, and an outline of
// size 0, leave this label's effect type at NORMAL.
TEST_F(LabelEffectsTest, BitmapFontShadowSwitchesProgramsBothWays) {
    Label* label = Label::createWithBMFont(grid.textPath, "abc");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    label->enableShadow();
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    label->disableEffect(LabelEffect::SHADOW);
    EXPECT_EQ(programName(label), GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    label->enableGlow(Color4B::RED);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    label->enableOutline(Color4B::RED, 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelEffectsTest, LettersAreSharedSpritesAndSpacesHaveNone) {
    Label* label = Label::createWithBMFont(grid.textPath, "ab c");
    ASSERT_NE(label, nullptr);
    // Index 2 is the space, which has no sprite; index 9 below lies past the four characters. Both
    // give null.
    EXPECT_EQ(label->getLetter(2), nullptr);
    Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(label->getLetter(1), b);
    EXPECT_EQ(label->getLetter(9), nullptr);
    // Moving the letter moves just its quad.
    b->setPosition(b->getPosition() + Vec2(0, 30));
    draw(label);
    // Quads are counted without the space, so "a", "b" and "c" are quads 0, 1 and 2 although "c"
    // is letter 3.
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    EXPECT_EQ(atlas->getQuads()[1].tl.vertices.y, atlas->getQuads()[0].tl.vertices.y + 30);
    EXPECT_EQ(atlas->getQuads()[2].tl.vertices.y, atlas->getQuads()[0].tl.vertices.y);
}

TEST_F(LabelEffectsTest, SystemFontLabelRendersOneTextSprite) {
    Label* label = Label::createWithSystemFont("Hello", cctest::kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 40.0f);
    EXPECT_EQ(size.height, 24.0f);
    ASSERT_NE(label->getTextSprite(), nullptr);
    // The whole string is one texture here, so there are no separate letters to hand out.
    EXPECT_EQ(label->getLetter(0), nullptr);
    label->enableUnderline();
    label->getContentSize();
    label->setColor(Color3B::RED);
    label->setPosition(240, 160);
    draw(label);
    EXPECT_NE(readFrame().at(240, 160)[3], 0);
}

// "Marker Felt" is a font name, not the path of a font file, so the label must come out as one
// string texture rather than fail.
TEST_F(LabelEffectsTest, PlatformNamedLabelFallsBackToTheSystemFont) {
    Label* label = Label::create("Hi", "Marker Felt", 18);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_GT(label->getContentSize().width, 0.0f);
}

TEST_F(LabelEffectsTest, LegacyLabelFollowsItsInnerLabel) {
    LabelTTF* label = LabelTTF::create("Hello", cctest::kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    const Size size = label->getContentSize();
    EXPECT_EQ(size, label->getRenderLabel()->getContentSize());
    EXPECT_GT(size.width, 0.0f);
    label->setFlippedX(true);
    // Flipping is done by a negative scale on the inner label; the outer label's size must not
    // change or turn negative with it.
    EXPECT_EQ(label->getRenderLabel()->getScaleX(), -1.0f);
    EXPECT_EQ(label->getContentSize(), size);
    label->setColor(Color3B::GREEN);
    EXPECT_EQ(label->getRenderLabel()->getDisplayedColor(), Color3B::GREEN);
    EXPECT_EQ(label->getDescription(), "<LabelTTF | FontName = " + std::string(cctest::kDejaVuSans) +
                                           ", FontSize = 20.000000, Label = 'Hello'>");
}

TEST_F(LabelEffectsTest, LabelAtlasGrowsWrapsBelowTheFirstCellAndDrawsItsLength) {
    Texture2D* texture = director()->getTextureCache()->addImage(grid.imagePath);
    ASSERT_NE(texture, nullptr);
    LabelAtlas* label = LabelAtlas::create("ab", texture, 10, 16, 'a');
    ASSERT_NE(label, nullptr);
    // The label was made for two characters, so six force its atlas to grow. The width is 6 cells
    // of 10.
    label->setString("abcdef");
    EXPECT_EQ(label->getQuadsToDraw(), 6);
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 6);
    EXPECT_EQ(label->getContentSize(), Size(60, 16));
    label->setString("b");
    // A shorter string must lower the number of quads drawn, or letters of the old string would
    // stay on screen.
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    // '`' is one below 'a': the byte wraps to cell 255, row 15 of 16 cells a row.
    label->setString("`");
    const V3F_C4B_T2F_Quad& quad = label->getTextureAtlas()->getQuads()[0];
    // The wrapped cell gives u = 150 / 160 = 0.9375 and v = 240 / 32 = 7.5, far below the two rows
    // the image has. The coordinates are expected unclamped.
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 15 * 10 / 160.0f);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 15 * 16 / 32.0f);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '`'>");
}

}  // namespace
