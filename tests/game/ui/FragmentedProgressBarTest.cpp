/*
 * Checks a progress bar made of separate segments in two ways: by the geometry and tint of its
 * segment nodes, and by pixels read back from a drawn frame. The fixture puts a white image and a
 * sprite sheet in a temporary folder, builds bars over them, and the tests then change total,
 * progress or size. Nearly all checks read the segments directly, so they hold without a frame
 * being drawn; the pixel checks need the bar in the scene and a frame stepped first.
 */
#include "game/ui/FragmentedProgressBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "engine/ui/UIFixture.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;

namespace {

// Pure blue and pure red share no channel and neither is black, so one sampled pixel tells an
// empty segment, a filled one and the bare background apart.
const Color3B kEmpty(0, 0, 255);
const Color3B kFilled(255, 0, 0);

// Shows the segments, which only the bar and its subclasses see.
class ProbedBar : public FragmentedProgressBar {
public:
    using FragmentedProgressBar::segments;
};

// Bars over a white image file "bar_white.png" and a sheet with the frames "bar_empty.png" and
// "bar_full.png". Tinting a white image shows the tint itself.
class FragmentedProgressBarTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        _folder.write("bar_white.png", cctest::encodePngBytes(cctest::solidImage(8, 8, 255, 255, 255)));
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet({
            {"bar_empty.png", 8, 8, false, 0, 0, 8, 8, {}},
            {"bar_full.png", 8, 8, false, 0, 0, 8, 8, {}},
        });
        // The frames go into the shared cache under their own names, so a bar can ask for
        // "bar_empty.png" without an image file of that name being written here.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(cctest::writeSpriteSheet(_folder, "bar", sheet, 2));
    }

    // Returns null when init fails; the bar is deleted by hand there because it has not yet been
    // given to the autorelease pool. A bar that must live through a frame has to be added to the
    // scene first.
    ProbedBar* makeBar(const std::string& empty, const std::string& filled, float spacing = 0) {
        auto* bar = new ProbedBar();
        if (!bar->init(empty, filled, Rect::ZERO, Rect::ZERO, kEmpty, kFilled, spacing)) {
            delete bar;
            return nullptr;
        }
        bar->autorelease();
        return bar;
    }
    // Both looks use the same white image, so filled and empty segments differ by tint alone.
    ProbedBar* makeWhiteBar(float spacing, unsigned int total, const Size& size) {
        ProbedBar* bar = makeBar("bar_white.png", "bar_white.png", spacing);
        bar->setTotalProgress(total);
        bar->setProgressBarSize(size);
        return bar;
    }
    static std::vector<Color3B> colours(const ProbedBar* bar) {
        std::vector<Color3B> result;
        for (auto* segment : bar->segments) result.push_back(segment->getColor());
        return result;
    }

    cctest::TempFolder _folder;
    // Must stay below _folder: members are built in declaration order and this one reads the
    // folder's path. Destruction runs the other way, so the search path goes before the folder
    // does.
    cctest::SearchPathScope _searchPath{_folder.path()};
};

// Expected widths and left edges are indexed by segment, in the bar's own coordinates. A negative
// spacing means that neighbours overlap.
struct LayoutCase {
    const char* name;
    float spacing;
    std::vector<float> widths;
    std::vector<float> xs;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class FragmentedProgressBarLayoutTest : public FragmentedProgressBarTest,
                                        public ::testing::WithParamInterface<LayoutCase> {};

// Three segments across 100 points: gaps of the spacing, or overlaps of it, and the row spans the bar.
TEST_P(FragmentedProgressBarLayoutTest, SegmentsSpanTheBar) {
    const LayoutCase& c = GetParam();
    ProbedBar* bar = makeWhiteBar(c.spacing, 3, Size(100, 20));
    ASSERT_EQ(bar->segments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Rect box = bar->segments[i]->getBoundingBox();
        EXPECT_NEAR(box.size.width, c.widths[i], 0.01) << "segment " << i;
        EXPECT_NEAR(box.origin.x, c.xs[i], 0.01) << "segment " << i;
        EXPECT_FLOAT_EQ(box.origin.y, 0);
        EXPECT_FLOAT_EQ(box.size.height, 20);
        // The order falls from 0 to -2, so where segments overlap, the left one is drawn over its
        // right neighbour.
        EXPECT_EQ(bar->segments[i]->getLocalZOrder(), -static_cast<int>(i));
    }
}

// Gaps: (100 - 2 * 5) / 3 = 30 wide, one every 35. Overlaps: each share is 100 / 3 = 33.333, and
// every segment but the first starts 5 earlier and is 5 wider, so the last runs from 61.667 to
// 61.667 + 38.333 = 100.
INSTANTIATE_TEST_SUITE_P(Spacings, FragmentedProgressBarLayoutTest,
                         ::testing::Values(LayoutCase{"Gaps", 5, {30, 30, 30}, {0, 35, 70}},
                                           LayoutCase{"Overlaps", -5, {33.333f, 38.333f, 38.333f}, {0, 28.333f, 61.667f}},
                                           LayoutCase{"Touching", 0, {33.333f, 33.333f, 33.333f}, {0, 33.333f, 66.667f}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// What the player sees: filled, a gap showing the background, then empty.
TEST_F(FragmentedProgressBarTest, DrawsFilledSegmentsThenEmptyOnesWithGaps) {
    ProbedBar* bar = makeWhiteBar(5, 3, Size(100, 20));
    bar->setCurrentProgress(1);
    bar->setPosition(50, 50);
    scene()->addChild(bar);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    // With the bar's left edge at 50, the segments cover offsets 0-30, 35-65 and 70-100. The
    // samples at 15, 50 and 85 hit their middles, 32 falls in the first gap and 101 just past the
    // end.
    EXPECT_TRUE(isColor(frame, 50 + 15, 60, 255, 0, 0));
    EXPECT_TRUE(isColor(frame, 50 + 32, 60, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 50 + 50, 60, 0, 0, 255));
    EXPECT_TRUE(isColor(frame, 50 + 85, 60, 0, 0, 255));
    EXPECT_TRUE(isColor(frame, 50 + 101, 60, 0, 0, 0));
}

TEST_F(FragmentedProgressBarTest, ATotalOfZeroGivesOneSegment) {
    ProbedBar* bar = makeWhiteBar(0, 4, Size(100, 20));
    // Going from four segments to zero also shows that the surplus ones are dropped and the one
    // left is widened to the full 100.
    bar->setTotalProgress(0);
    EXPECT_EQ(bar->getTotalProgress(), 1u);
    ASSERT_EQ(bar->segments.size(), 1u);
    EXPECT_FLOAT_EQ(bar->segments[0]->getContentSize().width, 100);
}

TEST_F(FragmentedProgressBarTest, ProgressBeyondTheTotalFillsEverySegment) {
    ProbedBar* bar = makeWhiteBar(0, 3, Size(90, 20));
    bar->setCurrentProgress(7);
    EXPECT_EQ(bar->getCurrentProgress(), 3u);
    EXPECT_EQ(colours(bar), std::vector<Color3B>(3, kFilled));
}

TEST_F(FragmentedProgressBarTest, LoweringTheTotalBelowTheProgressLowersTheProgressAndKeepsTheLooks) {
    ProbedBar* bar = makeWhiteBar(0, 4, Size(100, 20));
    bar->setCurrentProgress(3);
    bar->setTotalProgress(2);
    // The progress of 3 is cut to the new total of 2, and the two segments that remain were both
    // filled already.
    EXPECT_EQ(bar->getCurrentProgress(), 2u);
    EXPECT_EQ(colours(bar), std::vector<Color3B>(2, kFilled));
}

TEST_F(FragmentedProgressBarTest, SegmentsAddedByALargerTotalLookEmptyUntilTheProgressChanges) {
    ProbedBar* bar = makeWhiteBar(0, 2, Size(100, 20));
    bar->setCurrentProgress(2);
    bar->setTotalProgress(4);
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(colours(bar), (std::vector<Color3B>{kFilled, kFilled, kEmpty, kEmpty}));
    bar->setCurrentProgress(3);
    EXPECT_EQ(colours(bar), (std::vector<Color3B>{kFilled, kFilled, kFilled, kEmpty}));
}

TEST_F(FragmentedProgressBarTest, ContentSizeSizesTheBarWithAtLeastOnePoint) {
    ProbedBar* bar = makeWhiteBar(0, 2, Size(100, 20));
    bar->setContentSize(Size(60, 0.5f));
    EXPECT_EQ(bar->getContentSize(), Size(60, 0.5f));
    // Only the bar size is raised from 0.5 to 1; the content size reads back as it was given. Two
    // segments over 60 points put the second one at 30.
    EXPECT_EQ(bar->getProgressBarSize(), Size(60, 1));
    EXPECT_FLOAT_EQ(bar->segments[1]->getBoundingBox().origin.x, 30);
}

TEST_F(FragmentedProgressBarTest, FrameNamesAreImageFilesOrSpriteFrames) {
    ProbedBar* bar = makeBar("bar_empty.png", "bar_full.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getTotalProgress(), 1u);
    EXPECT_EQ(bar->getProgressBarSize(), Size(1, 1));
    // The two names are looked up separately, so one look may come from a file and the other from
    // the sheet.
    EXPECT_NE(makeBar("bar_white.png", "bar_full.png"), nullptr);
}

// A frame missing from the bundle: the bar is built all the same, the missing look drawn by a transparent
// placeholder, the other look as usual, and the log names the frame in one line however many bars ask.
TEST_F(FragmentedProgressBarTest, AMissingFrameIsStoodInForAndNamedOnce) {
    // The capture ends before the first assertion, so that failure messages are not swallowed with
    // the log.
    testing::internal::CaptureStdout();
    ProbedBar* emptyMissing = makeBar("no_such_frame.png", "bar_white.png", 5);
    ProbedBar* filledMissing = makeBar("bar_white.png", "no_such_frame.png", 5);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(emptyMissing, nullptr);
    ASSERT_NE(filledMissing, nullptr);
    const std::string line = "sprite frame 'no_such_frame.png' is missing; a placeholder stands in";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // Searching from one past the first hit finds a repeat. If there was no hit, npos + 1 wraps to
    // 0 and the whole log is searched again, so only the check above fails.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "told twice\n" << log;

    for (ProbedBar* bar : {emptyMissing, filledMissing}) {
        bar->setTotalProgress(3);
        bar->setCurrentProgress(1);
        bar->setProgressBarSize(Size(100, 20));
        scene()->addChild(bar);
    }
    // The bars stand 100 apart in height, so samples at y 60 belong to the one without an empty
    // look and those at y 160 to the one without a filled look.
    emptyMissing->setPosition(50, 50);
    filledMissing->setPosition(50, 150);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    // Filled, then two empty segments 30 wide with gaps of 5: only the segments with a frame show.
    EXPECT_TRUE(isColor(frame, 50 + 15, 60, 255, 0, 0));
    EXPECT_TRUE(isColor(frame, 50 + 50, 60, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 50 + 15, 160, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 50 + 50, 160, 0, 0, 255));
    EXPECT_TRUE(isColor(frame, 50 + 85, 160, 0, 0, 255));
    // The placeholder's segments keep the bar's layout.
    EXPECT_TRUE(emptyMissing->segments[2]->getBoundingBox().equals(Rect(70, 0, 30, 20)));
}

}  // namespace
