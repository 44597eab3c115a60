#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/SpriteBatchNode.h"
#include "DrawingFixture.h"
#include "GridFont.h"
#include "renderer/TextureAtlas.h"
#include "support/TestFonts.h"

USING_NS_CC;

namespace {

// Top-left corner of one drawn letter quad, in the label's space.
struct Corner {
    float x;
    float y;
    bool operator==(const Corner& o) const { return x == o.x && y == o.y; }
};

void PrintTo(const Corner& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ")";
}

std::vector<Corner> drawnCorners(Label* label) {
    label->getContentSize();
    std::vector<Corner> corners;
    if (label->getBatchNodes().empty()) return corners;
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) corners.push_back({quads[i].tl.vertices.x, quads[i].tl.vertices.y});
    return corners;
}

class LabelLayoutTest : public DrawingFixture {
protected:
    Label* gridLabel(const std::string& text) {
        Label* label = Label::createWithBMFont(font.textPath, text);
        EXPECT_NE(label, nullptr);
        return label;
    }

    cctest::TempFolder folder;
    cctest::GridFont font{folder};
};

struct WrapCase {
    const char* name;
    std::string text;
    float maxLineWidth;
    bool breakWithoutSpaces;
    std::vector<Corner> corners;
    int lines;
};

class LabelWrapTest : public LabelLayoutTest, public ::testing::WithParamInterface<WrapCase> {};

// Glyphs are 10 wide and 16 high below a y offset of 2; lines are 20 apart; the label's height is its
// lines, so the first line's letters have their top at height - 2.
TEST_P(LabelWrapTest, LettersLandWhereTheWrapRulePutsThem) {
    const WrapCase& c = GetParam();
    Label* label = gridLabel(c.text);
    label->setMaxLineWidth(c.maxLineWidth);
    label->setLineBreakWithoutSpace(c.breakWithoutSpaces);
    EXPECT_EQ(drawnCorners(label), c.corners);
    EXPECT_EQ(label->getStringNumLines(), c.lines);
    EXPECT_EQ(label->getContentSize().height, 20.0f * c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LabelWrapTest,
    ::testing::Values(
        WrapCase{"ByWord", "ab cd ef", 45, false, {{0, 58}, {10, 58}, {0, 38}, {10, 38}, {0, 18}, {10, 18}}, 3},
        WrapCase{"ByCharacter", "abcdef", 35, true, {{0, 38}, {10, 38}, {20, 38}, {0, 18}, {10, 18}, {20, 18}}, 2},
        // A word longer than the line is cut where the word rule measures it (its first letter unmeasured).
        WrapCase{"LongWordIsCut", "abcdef", 35, false, {{0, 38}, {10, 38}, {20, 38}, {0, 18}, {10, 18}, {20, 18}}, 2},
        WrapCase{"CJKBreaksBetweenAnyTwo", "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89", 25, false,
                 {{0, 38}, {10, 38}, {0, 18}}, 2},
        WrapCase{"NewlinesOnly", "a\n\nb", 0, false, {{0, 58}, {0, 18}}, 3},
        WrapCase{"KerningBetweenAAndB", "ABAC", 0, false, {{0, 18}, {7, 18}, {17, 18}, {27, 18}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelLayoutTest, EmptyMiddleLineHasNoWidth) {
    Label* label = gridLabel("a\n\nb");
    label->getContentSize();
    EXPECT_EQ(label->getLinesWidth(), (std::vector<float>{10, 0, 10}));
}

struct AlignCase {
    const char* name;
    TextHAlignment h;
    TextVAlignment v;
    std::vector<Corner> corners;
};

class LabelAlignTest : public LabelLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

// "ab" over "cdef" in a 100 x 60 box: lines of 20 and 40 wide, 40 high in all.
TEST_P(LabelAlignTest, LinesAreAlignedInTheBox) {
    const AlignCase& c = GetParam();
    Label* label = gridLabel("ab\ncdef");
    label->setDimensions(100, 60);
    label->setAlignment(c.h, c.v);
    EXPECT_EQ(drawnCorners(label), c.corners);
    EXPECT_EQ(label->getContentSize(), Size(100, 60));
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LabelAlignTest,
    ::testing::Values(
        AlignCase{"TopLeft", TextHAlignment::LEFT, TextVAlignment::TOP,
                  {{0, 58}, {10, 58}, {0, 38}, {10, 38}, {20, 38}, {30, 38}}},
        AlignCase{"CentreCentre", TextHAlignment::CENTER, TextVAlignment::CENTER,
                  {{40, 48}, {50, 48}, {30, 28}, {40, 28}, {50, 28}, {60, 28}}},
        AlignCase{"BottomRight", TextHAlignment::RIGHT, TextVAlignment::BOTTOM,
                  {{80, 38}, {90, 38}, {60, 18}, {70, 18}, {80, 18}, {90, 18}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelLayoutTest, ClampHidesLettersPastTheWidthButKeepsTheirEntries) {
    Label* label = gridLabel("abcd");
    label->setDimensions(25, 20);
    label->setOverflow(Label::Overflow::CLAMP);
    label->enableWrap(false);
    EXPECT_EQ(drawnCorners(label), (std::vector<Corner>{{0, 18}, {10, 18}, {20, 18}}));
    EXPECT_EQ(label->getLettersInfo().size(), 4u);
    EXPECT_TRUE(label->getLettersInfo()[3].valid);
}

TEST_F(LabelLayoutTest, ClampCutsLettersBelowTheBox) {
    Label* label = gridLabel("a\nb\nc");
    label->setDimensions(50, 30);
    label->setOverflow(Label::Overflow::CLAMP);
    const auto corners = drawnCorners(label);
    // The first line fits; the second is cut at the bottom edge; the third lies outside.
    ASSERT_EQ(corners.size(), 2u);
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    EXPECT_EQ(atlas->getQuads()[1].bl.vertices.y, 0.0f);
}

TEST_F(LabelLayoutTest, ShrinkStepsDownOneSizeAtATimeUntilTheLineFits) {
    Label* label = gridLabel("abcdef");
    label->setDimensions(40, 20);
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::SHRINK);
    label->getContentSize();
    // At size 14 the advance is 7 and the last letter's middle (35 + 3.5) fits; at 15 it does not.
    EXPECT_EQ(label->getRenderingFontSize(), 14.0f);
    const auto corners = drawnCorners(label);
    ASSERT_EQ(corners.size(), 6u);
    EXPECT_EQ(corners.back().x, 35.0f);
}

TEST_F(LabelLayoutTest, ResizeHeightFollowsTheText) {
    Label* label = gridLabel("ab cd");
    label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    label->setDimensions(25, 100);
    EXPECT_EQ(label->getContentSize(), Size(25, 40));
    EXPECT_EQ(drawnCorners(label), (std::vector<Corner>{{0, 38}, {10, 38}, {0, 18}, {10, 18}}));
    EXPECT_TRUE(label->isWrapEnabled());
}

TEST_F(LabelLayoutTest, SettersOnlyMarkTheLabelAndEmptyTextHasNoSize) {
    Label* label = gridLabel("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    label->setDimensions(30, 0);
    label->setMaxLineWidth(10);
    EXPECT_EQ(label->getMaxLineWidth(), 30.0f);
    label->setString("ab cd");
    EXPECT_EQ(label->getContentSize(), Size(30, 40));
}

TEST_F(LabelLayoutTest, ShrinkOnTrueTypeRestoresTheUserSizeWhenTheBoxGrows) {
    Label* label = Label::createWithTTF("Shrinking text", cctest::kDejaVuSans, 20);
    ASSERT_NE(label, nullptr);
    label->setDimensions(60, 30);
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::SHRINK);
    label->getContentSize();
    const float shrunk = label->getTTFConfig().fontSize;
    EXPECT_LT(shrunk, 20.0f);
    EXPECT_EQ(shrunk, std::floor(shrunk));
    for (const Corner& c : drawnCorners(label)) EXPECT_LE(c.x, 60.0f);
    label->setDimensions(400, 30);
    label->getContentSize();
    EXPECT_EQ(label->getTTFConfig().fontSize, 20.0f);
}

TEST_F(LabelLayoutTest, TextAndBinaryDescriptionsLayOutAlike) {
    Label* text = gridLabel("ABC abc");
    Label* binary = Label::createWithBMFont(font.binaryPath, "ABC abc");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(drawnCorners(text), drawnCorners(binary));
}

TEST_F(LabelLayoutTest, CharMapLabelIgnoresShrink) {
    Label* label = Label::createWithCharMap(font.imagePath, 10, 16, 'a');
    ASSERT_NE(label, nullptr);
    label->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(label->getOverflow(), Label::Overflow::NONE);
    label->setString("ab");
    EXPECT_EQ(drawnCorners(label), (std::vector<Corner>{{0, 16}, {10, 16}}));
}

TEST_F(LabelLayoutTest, CharMapsWhoseCodesPassTheLargestIntAreRefused) {
    // The grid image holds 16 x 2 cells of 10 x 16.
    const int last = std::numeric_limits<int>::max();
    Label* fits = Label::createWithCharMap(font.imagePath, 10, 16, last - 31);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(Label::createWithCharMap(font.imagePath, 10, 16, last - 30), nullptr);
    EXPECT_EQ(Label::createWithCharMap(font.imagePath, 10, 16, last), nullptr);
}

// Reads the dirty flag that the layout is supposed to clear.
class ProbeLabel : public Label {
public:
    static ProbeLabel* createWithBMFont(const std::string& path, const std::string& text) {
        auto* label = new ProbeLabel();
        label->autorelease();
        if (!label->setBMFontFilePath(path)) return nullptr;
        label->setString(text);
        return label;
    }
    bool isContentDirty() const { return _contentDirty; }
};

// The grid font again, but "a" starts 10 pixels left of the pen: as the first letter it lies left of 0.
std::string leftLeaningFont(const cctest::TempFolder& folder) {
    std::string description = cctest::GridFont::textDescription();
    const size_t glyph = description.find("char id=97 ");
    const size_t offset = description.find("xoffset=0", glyph);
    description.replace(offset, 9, "xoffset=-10");
    const std::string path = folder.path() + "left.fnt";
    std::ofstream(path, std::ios::binary) << description;
    return path;
}

TEST_F(LabelLayoutTest, ShrinkLabelWithAFirstLetterLeftOfTheBoxDrawsTheRestAndStaysClean) {
    ProbeLabel* label = ProbeLabel::createWithBMFont(leftLeaningFont(folder), "abc");
    ASSERT_NE(label, nullptr);
    label->setDimensions(100, 30);
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::SHRINK);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(100, 100);
    Node* root = Node::create();
    root->addChild(label);
    drawFrame(root);

    EXPECT_FALSE(label->isContentDirty());
    // Letters are 16 high with their top 2 below the box's top (at 130); "b" and "c" follow "a"'s pen
    // position at 110 and 120, "a" itself would be at 90.
    const cctest::RgbaImage frame = readFrame();
    const int row = 319 - 120;
    EXPECT_EQ(frame.at(115, row)[3], 255);
    EXPECT_EQ(frame.at(125, row)[3], 255);
    EXPECT_EQ(frame.at(95, row)[3], 0);
}

// A page's batch node holds at most 16,384 quads; the letters past that go to another batch node.
struct LongTextCase {
    const char* name;
    bool trueType;
};

class LongLabelTest : public LabelLayoutTest, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(LongLabelTest, EveryLetterOfATwentyThousandLetterLabelIsDrawn) {
    const std::string text(20000, 'a');
    Label* label = GetParam().trueType
                       ? Label::createWithTTF(text, cctest::kDejaVuSans, 12, Size(480, 0))
                       : Label::createWithBMFont(font.textPath, text, TextHAlignment::LEFT, 480);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(0, 0);
    Node* root = Node::create();
    root->addChild(label);
    ::testing::internal::CaptureStdout();
    drawFrame(root);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // One line tells that the label spilled into more batch nodes, not one or two for every letter.
    EXPECT_LE(std::count(logged.begin(), logged.end(), '\n'), 1) << logged.substr(0, 500);
    const cctest::RgbaImage frame = readFrame();

    if (!GetParam().trueType) {
        // 48 letters of 10 a line: 416 full lines, then 32 letters on the last line, at the bottom.
        const int row = 319 - 10;
        EXPECT_EQ(frame.at(5, row)[3], 255);
        EXPECT_EQ(frame.at(315, row)[3], 255);
        EXPECT_EQ(frame.at(325, row)[3], 0);
        // The last letter's quad lives in a further batch node; hiding its letter sprite hides it there.
        Sprite* last = label->getLetter(static_cast<int>(text.size()) - 1);
        ASSERT_NE(last, nullptr);
        last->setVisible(false);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame(root);
        EXPECT_EQ(readFrame().at(315, row)[3], 0);
        EXPECT_EQ(readFrame().at(305, row)[3], 255);
        return;
    }
    const auto& letters = label->getLettersInfo();
    ASSERT_GE(letters.size(), text.size());
    const int lastLine = letters[text.size() - 1].lineIndex;
    int lastLineLetters = 0;
    for (size_t i = 0; i < text.size(); ++i) lastLineLetters += letters[i].lineIndex == lastLine ? 1 : 0;
    ASSERT_GT(lastLineLetters, 0);
    // The last line lies along the bottom of the frame: its letters have ink there.
    int inked = 0;
    for (int y = 300; y < 320; ++y) {
        for (int x = 0; x < 480; ++x) inked += frame.at(x, y)[3] > 128 ? 1 : 0;
    }
    EXPECT_GT(inked, lastLineLetters * 5);
}

INSTANTIATE_TEST_SUITE_P(Fonts, LongLabelTest,
                         ::testing::Values(LongTextCase{"BitmapFont", false}, LongTextCase{"TrueType", true}),
                         [](const ::testing::TestParamInfo<LongTextCase>& info) { return info.param.name; });

}  // namespace
