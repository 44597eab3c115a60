/*
 * Checks how a chat bubble cuts its text, picks a font size and closes its frame pieces and caret
 * around the text box. Every fixture test starts from a bubble made for a text width of 100 and a
 * limit of 120, its frames and font written to a temporary folder on the search path. The frames
 * must be in the cache before the bubble is made, as creation fails without them. The tests then
 * call SetText or Layout and read the resulting boxes through a subclass that makes the pieces
 * public.
 */
#include "game/ui/ChatBubble.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "2d/Label.h"
#include "2d/LabelTTF.h"
#include "2d/SpriteFrameCache.h"
#include "engine/ui/UIFixture.h"
#include "support/GeometryMatchers.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "support/TestFonts.h"

using namespace cocos2d;

namespace {

// Shows the pieces and the label, which only the bubble and its subclasses see.
class ProbedBubble : public ChatBubble {
public:
    static ProbedBubble* make(float textWidth, float maxTextWidth) {
        // The object joins the autorelease pool only once init has succeeded, so a failed one can
        // be deleted directly without the pool releasing it a second time.
        auto* bubble = new ProbedBubble();
        if (!bubble->init(textWidth, maxTextWidth)) {
            delete bubble;
            return nullptr;
        }
        bubble->autorelease();
        return bubble;
    }
    using ChatBubble::bottomStretcher;
    using ChatBubble::caret;
    using ChatBubble::centreStretcher;
    using ChatBubble::corner1;
    using ChatBubble::corner2;
    using ChatBubble::corner3;
    using ChatBubble::corner4;
    using ChatBubble::label;
    using ChatBubble::leftStretcher;
    using ChatBubble::rightStretcher;
    using ChatBubble::topStretcher;

    // The label wraps an inner render label; the font size and the width at which lines break are
    // read there, after the bubble has chosen them.
    float fontSize() const { return label->getRenderLabel()->getSystemFontSize(); }
    float wrapWidth() const { return label->getRenderLabel()->getDimensions().width; }
};

// The bubble's frames (corners 6 x 6, stretchers 6 thick, a 4 x 4 centre and an 8 x 5 caret) and its
// font, a fixed file under the bundle name so that measured heights do not depend on the machine.
class ChatBubbleTest : public UIFixture {
protected:
    static constexpr float kMaxTextWidth = 120;

    void SetUp() override {
        UIFixture::SetUp();
        // Corners and stretchers share the thickness 6, so the frame adds 6 on each side; the 12
        // in the content size checks comes from this.
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet({
            {"chat_bubble_corner_1.png", 6, 6, false, 0, 0, 6, 6, {}},
            {"chat_bubble_corner_2.png", 6, 6, false, 0, 0, 6, 6, {}},
            {"chat_bubble_corner_3.png", 6, 6, false, 0, 0, 6, 6, {}},
            {"chat_bubble_corner_4.png", 6, 6, false, 0, 0, 6, 6, {}},
            {"chat_bubble_top_stretcher.png", 4, 6, false, 0, 0, 4, 6, {}},
            {"chat_bubble_bottom_stretcher.png", 4, 6, false, 0, 0, 4, 6, {}},
            {"chat_bubble_left_stretcher.png", 6, 4, false, 0, 0, 6, 4, {}},
            {"chat_bubble_right_stretcher.png", 6, 4, false, 0, 0, 6, 4, {}},
            {"chat_bubble_center_stretcher.png", 4, 4, false, 0, 0, 4, 4, {}},
            {"chat_bubble_carat.png", 8, 5, false, 0, 0, 8, 5, {}},
        });
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            cctest::writeSpriteSheet(_folder, "chat", sheet, 2));
        // Read as binary so that the font's bytes reach the copy unchanged.
        std::ifstream font(cctest::kLiberationSans, std::ios::binary);
        std::stringstream bytes;
        bytes << font.rdbuf();
        _folder.write("GothamNarrow-Medium.ttf", bytes.str());
        bubble = ProbedBubble::make(100, kMaxTextWidth);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(bubble, nullptr);
        scene()->addChild(bubble);
    }

    static Rect box(const Node* node) { return node->getBoundingBox(); }
    // Corner 1 is the upper left piece and corner 3 the lower right one, so these two boxes give
    // all four outer edges. The 0.01 allows for float rounding.
    void expectTextWithinFrame() const {
        const Rect text = box(bubble->label);
        const Rect top = box(bubble->corner1);
        const Rect bottom = box(bubble->corner3);
        EXPECT_GE(text.getMinX(), top.getMinX() - 0.01f);
        EXPECT_LE(text.getMaxX(), bottom.getMaxX() + 0.01f);
        EXPECT_GE(text.getMinY(), bottom.getMinY() - 0.01f);
        EXPECT_LE(text.getMaxY(), top.getMaxY() + 0.01f);
    }

    cctest::TempFolder _folder;
    // Must stay declared after _folder: members are built in this order, and this one reads the
    // folder's path. Destruction runs the other way round.
    cctest::SearchPathScope _searchPath{_folder.path()};
    // Not owned here: the scene holds the bubble once SetUp has added it.
    ProbedBubble* bubble = nullptr;
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct CutCase {
    const char* name;
    std::string text;
    std::string shown;
};
// Googletest finds this overload by the argument's type and prints the short name for a failing
// case.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class ChatBubbleCutTest : public ChatBubbleTest, public ::testing::WithParamInterface<CutCase> {};

// Long comments are cut to 100 bytes and "...", never inside a character.
TEST_P(ChatBubbleCutTest, ShowsTheTextCutAtACharacterBoundary) {
    const CutCase& c = GetParam();
    bubble->SetText(c.text);
    EXPECT_EQ(bubble->label->getString(), c.shown);
    EXPECT_FALSE(bubble->isEmpty());
}

const std::string kA99(99, 'a');
// With 98 letters before it, a four-byte character fills bytes 99 to 102; a cut at 100 would split
// it, so it goes whole and 98 letters stay. After 97 letters a three-byte character ends exactly
// at 100 and is kept. The "b" is a literal of its own because b is a hex digit and would be read
// into the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ChatBubbleCutTest,
    ::testing::Values(CutCase{"HundredBytesWhole", std::string(100, 'a'), std::string(100, 'a')},
                      CutCase{"HundredOneBytesCut", std::string(101, 'a'), std::string(100, 'a') + "..."},
                      CutCase{"TwoByteCharacterAcrossTheCut", kA99 + "\xC3\xA9", kA99 + "..."},
                      CutCase{"FourByteCharacterAcrossTheCut", std::string(98, 'a') + "\xF0\x9F\x98\x80",
                              std::string(98, 'a') + "..."},
                      CutCase{"ThreeByteCharacterEndingAtTheCut", std::string(97, 'a') + "\xE2\x82\xAC" + "b",
                              std::string(97, 'a') + "\xE2\x82\xAC..."}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(ChatBubbleTest, IsEmptyUntilATextIsGivenAndAgainAfterAnEmptyOne) {
    EXPECT_TRUE(bubble->isEmpty());
    bubble->SetText("hi");
    EXPECT_FALSE(bubble->isEmpty());
    bubble->SetText("");
    EXPECT_TRUE(bubble->isEmpty());
}

TEST_F(ChatBubbleTest, AShortTextFitsAtSizeElevenInABoxOfTheRatio) {
    bubble->SetText("Nice drawing!");
    EXPECT_FLOAT_EQ(bubble->fontSize(), 11);
    // The text box is the centre piece grown back by the margins the layout takes off it.
    const Size centre = box(bubble->centreStretcher).size;
    const float boxWidth = centre.width + 0.5f * 11;
    // At size 11 the margins are 5.5 across and 16.5 down.
    const float boxHeight = centre.height + 1.5f * 11;
    EXPECT_FLOAT_EQ(bubble->wrapWidth(), boxWidth);
    // Staying below the limit shows that the box was fitted to the short text and not simply given
    // the widest size.
    EXPECT_LT(boxWidth, kMaxTextWidth);
    // The box of the ratio, grown where the text needs more room.
    EXPECT_GE(boxHeight, (boxWidth - 2) / 4.75f - 0.001f);
    expectTextWithinFrame();
}

TEST_F(ChatBubbleTest, ATextTooLongForSizeSevenGetsTheWidestBoxAtSizeSeven) {
    std::string text;
    // Twenty times five bytes is exactly 100, so the text is shown whole and the font size is
    // chosen for all of it.
    for (int i = 0; i < 20; ++i) text += "WWWW ";
    bubble->SetText(text);
    EXPECT_FLOAT_EQ(bubble->fontSize(), 7);
    EXPECT_FLOAT_EQ(bubble->wrapWidth(), kMaxTextWidth);
    const Size centre = box(bubble->centreStretcher).size;
    EXPECT_FLOAT_EQ(centre.width, kMaxTextWidth - 0.5f * 7);
    // 120 / 4.75 is about 25.3, less 10.5 for the margin about 14.8; the wrapped lines must push
    // the centre beyond that.
    EXPECT_GT(centre.height, kMaxTextWidth / 4.75f - 1.5f * 7) << "the box of the ratio is too low for it";
    EXPECT_EQ(bubble->getContentSize(), Size(centre.width + 12, centre.height + 12));
    expectTextWithinFrame();
}

// The frame closes around the text box without gaps or overlaps, the caret hangs under it and the
// text sits in the middle, moved down by half the top edge.
TEST_F(ChatBubbleTest, PiecesCloseAroundTheTextBox) {
    // The size given is that of the centre piece, which lies around the bubble's origin: 100 x 40
    // runs from -50 to 50 and from -20 to 20.
    bubble->Layout(Size(100, 40));
    const Rect centre = box(bubble->centreStretcher);
    EXPECT_EQ(centre, Rect(-50, -20, 100, 40));
    EXPECT_EQ(box(bubble->topStretcher), Rect(-50, 20, 100, 6));
    EXPECT_EQ(box(bubble->bottomStretcher), Rect(-50, -26, 100, 6));
    EXPECT_EQ(box(bubble->leftStretcher), Rect(-56, -20, 6, 40));
    EXPECT_EQ(box(bubble->rightStretcher), Rect(50, -20, 6, 40));
    EXPECT_EQ(box(bubble->corner1), Rect(-56, 20, 6, 6));
    EXPECT_EQ(box(bubble->corner2), Rect(50, 20, 6, 6));
    EXPECT_EQ(box(bubble->corner3), Rect(50, -26, 6, 6));
    EXPECT_EQ(box(bubble->corner4), Rect(-56, -26, 6, 6));
    EXPECT_FLOAT_EQ(bubble->caret->getPositionX(), 0);
    // From the centre's lower edge at -20, down past the 6 of the bottom edge and half a unit
    // more, to -26.5.
    EXPECT_FLOAT_EQ(bubble->caret->getPositionY(), -20 - 6 - 0.5f);
    EXPECT_EQ(bubble->label->getPosition(), Vec2(0, -3));
    EXPECT_EQ(bubble->label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bubble->getContentSize(), Size(112, 52));
}

TEST_F(ChatBubbleTest, IsAnchoredTopLeftAtThreeQuartersScale) {
    // No text has been set yet, so these are the values creation leaves behind; the wrap width is
    // the 100 passed to make.
    EXPECT_EQ(bubble->getAnchorPoint(), Vec2(0, 1));
    EXPECT_FLOAT_EQ(bubble->getScaleX(), 0.75f);
    EXPECT_FLOAT_EQ(bubble->getScaleY(), 0.75f);
    EXPECT_FLOAT_EQ(bubble->fontSize(), 11);
    EXPECT_FLOAT_EQ(bubble->wrapWidth(), 100);
}

TEST_F(ChatBubbleTest, MissingPiecesFailCreation) {
    // Destroying the cache drops the frames loaded in SetUp, so the lookups of the new bubble find
    // nothing.
    SpriteFrameCache::destroyInstance();
    EXPECT_EQ(ChatBubble::create(120, kMaxTextWidth), nullptr);
}

}  // namespace
