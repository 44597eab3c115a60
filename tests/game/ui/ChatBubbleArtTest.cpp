// The chat bubble with the bundle's own pieces and font, at the sizes the result scene makes it (three
// and four and a half picture widths): whatever the comment, its text lies within the bubble.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "2d/LabelTTF.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "game/ui/ChatBubble.h"
#include "support/EngineGLTest.h"
#include "support/SpriteSheetFixture.h"

using namespace cocos2d;

namespace {

class FramedBubble : public ChatBubble {
public:
    // After a failed init() the bubble is not yet in the autorelease pool, so it is deleted
    // directly and the caller gets nullptr.
    static FramedBubble* make(float textWidth, float maxTextWidth) {
        auto* bubble = new FramedBubble();
        if (!bubble->init(textWidth, maxTextWidth)) {
            delete bubble;
            return nullptr;
        }
        bubble->autorelease();
        return bubble;
    }
    // The frame's outer edges, in the bubble's own space.
    Rect frame() const {
        // corner1 gives the left and top edges, corner3 the right and bottom ones. With boxes of x
        // 0 to 10, y 90 to 100 and x 190 to 200, y 0 to 10, the frame is 200 x 100 from (0, 0).
        const Rect top = corner1->getBoundingBox();
        const Rect bottom = corner3->getBoundingBox();
        return Rect(top.getMinX(), bottom.getMinY(), bottom.getMaxX() - top.getMinX(),
                    top.getMaxY() - bottom.getMinY());
    }
    Rect text() const { return label->getBoundingBox(); }
};

struct BubbleCase {
    const char* name;
    float pictureWidth;
    std::string comment;
};

// GoogleTest finds this by its argument type and prints the case name instead of the raw bytes.
void PrintTo(const BubbleCase& c, std::ostream* os) { *os << c.name; }

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class ChatBubbleArtTest : public cctest::EngineGLTest, public ::testing::WithParamInterface<BubbleCase> {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        // The factor must be set before the sheet is loaded, because frames are turned from pixels
        // to points as they are made: 64 pixels become 64 / 2.133 = 30 points.
        director()->setContentScaleFactor(1024.0f / 480.0f);
        _fonts = std::make_unique<cctest::SearchPathScope>("fonts");
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/768x1024/more_ui.plist");
    }
    void TearDown() override {
        _fonts.reset();
        // Frames sized for this scale factor must not stay cached for a later test.
        SpriteFrameCache::destroyInstance();
        cctest::EngineGLTest::TearDown();
    }

    std::unique_ptr<cctest::SearchPathScope> _fonts;
};

TEST_P(ChatBubbleArtTest, TheTextLiesWithinTheBubble) {
    const BubbleCase& c = GetParam();
    // A picture width of 20 gives a text width of 60 and a limit of 90; 80 gives 240 and 360.
    FramedBubble* bubble = FramedBubble::make(3 * c.pictureWidth, 4.5f * c.pictureWidth);
    ASSERT_NE(bubble, nullptr) << "the bundle has every piece";
    bubble->SetText(c.comment);
    const Rect frame = bubble->frame();
    const Rect text = bubble->text();
    // The 0.01 allows for float rounding where text and frame edges meet.
    EXPECT_GE(text.getMinX(), frame.getMinX() - 0.01f);
    EXPECT_LE(text.getMaxX(), frame.getMaxX() + 0.01f);
    EXPECT_GE(text.getMinY(), frame.getMinY() - 0.01f);
    EXPECT_LE(text.getMaxY(), frame.getMaxY() + 0.01f);
}

// The last comment has no space where a line could be broken, unlike the repeated words above it.
const BubbleCase kBubbles[] = {
    {"ShortSmall", 20, "Nice drawing!"},
    {"ShortLarge", 60, "Nice drawing!"},
    {"WordsSmall", 20, repeated("what a lovely cat ", 6)},
    {"WordsMid", 40, repeated("what a lovely cat ", 6)},
    {"WordsLarge", 60, repeated("what a lovely cat ", 6)},
    {"WideLettersSmall", 20, repeated("WWWW ", 20)},
    {"WideLettersMid", 40, repeated("WWWW ", 20)},
    {"WideLettersLarge", 80, repeated("WWWW ", 20)},
    {"NarrowLetters", 30, repeated("il ", 40)},
    {"OneLongWord", 30, repeated("M", 60)},
};

INSTANTIATE_TEST_SUITE_P(Comments, ChatBubbleArtTest, ::testing::ValuesIn(kBubbles),
                         [](const ::testing::TestParamInfo<BubbleCase>& info) { return info.param.name; });

}  // namespace
