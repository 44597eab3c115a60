/*
 * Checks a letter tile at two levels: the flags and scales it reports, and the pixels it puts on
 * the screen. The parameterized tests run over a table with a row for each tile type, while the
 * others follow one tile through locking, result looks, presses and pops. Tiles are set up and
 * added to the running scene by one helper, and frames have to be stepped before a picture is read
 * or an animation's end is checked. Scale changes that must be immediate are checked before any
 * frame is stepped.
 */
#include "game/view/screens/gameboard/LetterTile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "RackFixture.h"
#include "support/PeakHeap.h"

using namespace racktest;
using cocos2d::Vec2;

namespace {

class LetterTileTest : public RackFixture {
protected:
    // The type is an int so that table rows and loops can pass it directly. With an empty letter,
    // setLetter is not called at all, which leaves the tile as its type set it up.
    LetterTile* placedTile(int type, const std::string& letter = "") {
        LetterTile* tile = LetterTile::tile();
        tile->setTileType(static_cast<LetterTile::TileType>(type));
        if (!letter.empty()) tile->setLetter(letter);
        tile->setPosition(Vec2(160, 240));
        scene()->addChild(tile);
        return tile;
    }
    // Reads each background's own visible flag, so opacity does not count and the result needs no
    // drawn frame.
    static std::set<int> shownBackgrounds(const LetterTile* tile) {
        std::set<int> shown;
        for (int i = 0; i < LetterTile::BG_COUNT; ++i)
            if (tile->getBackground(static_cast<LetterTile::Background>(i))->isVisible()) shown.insert(i);
        return shown;
    }
    // What the screen shows of one tile of the type, with and without a letter.
    cctest::RgbaImage render(int type, const std::string& letter) {
        LetterTile* tile = placedTile(type, letter);
        stepFrame();
        cctest::RgbaImage frame = readFrame();
        // The tile leaves the scene so that the next render starts from the same picture;
        // otherwise two tiles would overlap at the same point.
        tile->removeFromParent();
        return frame;
    }
    // Steps enough frames for a press, release or pop to reach its final scale, which callers
    // check next.
    void settle() {
        for (int i = 0; i < 30; ++i) stepFrame();
    }
};

struct LookCase {
    const char* name;
    int type;
    std::set<int> backgrounds;
    bool letterShown;
};

class TileLookTest : public LetterTileTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TileLookTest, ATileShowsItsTypesBackgroundAndALetterOnlyWhereTheTypeShowsOne) {
    drawFramesSeen();
    const LookCase& c = GetParam();
    LetterTile* tile = placedTile(c.type);
    EXPECT_EQ(shownBackgrounds(tile), c.backgrounds);
    EXPECT_EQ(tile->getLetter(), "");
    // This tile would otherwise stay under both renders below and show up in their pixels.
    tile->removeFromParent();
    const cctest::RgbaImage empty = render(c.type, "");
    const cctest::RgbaImage lettered = render(c.type, "W");
    // Works both ways: a type that hides its letter must give two identical pictures, and one that
    // shows it must give different ones.
    EXPECT_EQ(empty.pixels != lettered.pixels, c.letterShown) << "the letter on the screen";
}

// A hit test on a tile's own box finds the tile where the player sees it: the box is centred on the
// pictures the tile draws.
TEST_P(TileLookTest, ItsBoxIsCentredOnWhatItShows) {
    drawFramesSeen();
    const LookCase& c = GetParam();
    if (c.backgrounds.empty()) GTEST_SKIP() << "the type shows nothing";
    // The empty frame is a faint shade of black: it shows on white, as on the rack.
    auto* white = cocos2d::LayerColor::create(cocos2d::Color4B(255, 255, 255, 255));
    // Order -1 keeps the layer behind the tile, and it is already in the bare frame, so only the
    // tile's pixels differ later.
    scene()->addChild(white, -1);
    stepFrame();
    const cctest::RgbaImage bare = readFrame();
    LetterTile* tile = placedTile(c.type, "W");
    stepFrame();
    const cctest::RgbaImage shown = readFrame();
    // The bounds start inside out, so the first differing pixel sets all four; if none differs,
    // right stays -1 and the assertion below fails.
    int left = shown.width, right = -1, top = shown.height, bottom = -1;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (std::equal(shown.at(x, y), shown.at(x, y) + 4, bare.at(x, y))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, left) << "nothing drawn";
    // The frame is one pixel per point, its rows from the top.
    const cocos2d::Rect box = tile->getBoundingBox();
    // The +1 counts the last pixel's full width: columns 140 to 179 give (140 + 179 + 1) / 2 =
    // 160, the tile's x. Rows are also flipped, as points go up: in a 320-high frame, rows 60 to
    // 99 give 320 - 80 = 240.
    EXPECT_NEAR(box.getMidX(), (left + right + 1) / 2.0f, 1.0f);
    EXPECT_NEAR(box.getMidY(), shown.height - (top + bottom + 1) / 2.0f, 1.0f);
    tile->removeFromParent();
    white->removeFromParent();
}

// The small types show the same backgrounds as their full-size counterparts.
const LookCase kLooks[] = {
    {"None", LetterTile::NONE, {}, false},
    {"SlotLetter", LetterTile::SLOT_LETTER, {LetterTile::BG_PLACED}, true},
    {"PoolLetter", LetterTile::POOL_LETTER, {LetterTile::BG_POOL}, true},
    {"SlotEmpty", LetterTile::SLOT_EMPTY, {LetterTile::BG_EMPTY}, false},
    {"SlotLetterSmall", LetterTile::SLOT_LETTER_SMALL, {LetterTile::BG_PLACED}, true},
    {"SlotEmptySmall", LetterTile::SLOT_EMPTY_SMALL, {LetterTile::BG_EMPTY}, false},
};

INSTANTIATE_TEST_SUITE_P(Types, TileLookTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

TEST_F(LetterTileTest, ANewTileShowsOnlyTheEmptyFrame) {
    LetterTile* tile = LetterTile::tile();
    EXPECT_EQ(shownBackgrounds(tile), std::set<int>{LetterTile::BG_EMPTY});
    EXPECT_EQ(tile->getTileType(), LetterTile::NONE);
    EXPECT_EQ(tile->_tileId, -1);
    EXPECT_FALSE(tile->getLocked());
}

TEST_F(LetterTileTest, ALockedSlotLetterKeepsItsBackgroundDimsItsLetterAndTurnsPalerRedWhenWrong) {
    LetterTile* tile = placedTile(LetterTile::SLOT_LETTER, "A");
    tile->setLocked(true);
    tile->reduceOpacity();
    EXPECT_EQ(shownBackgrounds(tile), std::set<int>{LetterTile::BG_PLACED});
    EXPECT_EQ(tile->getLabel()->getOpacity(), 120);
    // The lock decides which incorrect background appears, so the call is repeated after unlocking
    // to get the other one at full opacity.
    tile->showIncorrect();
    EXPECT_EQ(shownBackgrounds(tile), std::set<int>{LetterTile::BG_INCORRECT_LOCKED});
    EXPECT_EQ(tile->getBackground(LetterTile::BG_INCORRECT_LOCKED)->getOpacity(), 170);
    EXPECT_TRUE(tile->getLabel()->isVisible());
    tile->setLocked(false);
    tile->showIncorrect();
    EXPECT_EQ(shownBackgrounds(tile), std::set<int>{LetterTile::BG_INCORRECT});
    EXPECT_EQ(tile->getBackground(LetterTile::BG_INCORRECT)->getOpacity(), 255);
    tile->showCorrect();
    EXPECT_EQ(shownBackgrounds(tile), std::set<int>{LetterTile::BG_CORRECT});
}

TEST_F(LetterTileTest, ResultLooksLeavePoolTilesAndEmptyFramesAlone) {
    for (int type : {LetterTile::POOL_LETTER, LetterTile::SLOT_EMPTY, LetterTile::SLOT_EMPTY_SMALL}) {
        LetterTile* tile = placedTile(type, "B");
        const std::set<int> before = shownBackgrounds(tile);
        tile->showCorrect();
        tile->showIncorrect();
        EXPECT_EQ(shownBackgrounds(tile), before) << "type " << type;
    }
}

TEST_F(LetterTileTest, ASmallLetterGrowsWhilePressedAndReturnsToItsBaseScale) {
    LetterTile* tile = placedTile(LetterTile::SLOT_LETTER_SMALL, "C");
    EXPECT_FLOAT_EQ(tile->getScale(), 0.9f);
    tile->onPressed();
    settle();
    // The pressed scale is 1.3 times the base: 0.9 * 1.3 = 1.17.
    EXPECT_NEAR(tile->getScale(), 1.17f, 1e-4f);
    tile->onReleased();
    settle();
    EXPECT_NEAR(tile->getScale(), 0.9f, 1e-4f);
    tile->onPressed();
    settle();
    // The type changes while the tile is still enlarged, and no frame is stepped before the scale
    // is read.
    tile->setTileType(LetterTile::POOL_LETTER);
    EXPECT_FLOAT_EQ(tile->getScale(), 1.0f) << "a new type takes its base scale at once";
}

TEST_F(LetterTileTest, TheSizeFollowsTheReferenceBackgroundAndTheBaseScale) {
    LetterTile* tile = placedTile(LetterTile::SLOT_EMPTY_SMALL);
    const cocos2d::Size frame = tile->getBackground(LetterTile::BG_EMPTY)->getContentSize();
    // The content size already includes the base scale: a background 100 points wide gives a tile
    // 90 wide.
    EXPECT_FLOAT_EQ(tile->getContentSize().width, frame.width * 0.9f);
    EXPECT_FLOAT_EQ(tile->getContentSize().height, frame.height * 0.9f);
    tile->animatePop();
    // Read before any frame, so the pop has to enlarge the tile at once; only the return is
    // animated.
    EXPECT_NEAR(tile->getScale(), 1.17f, 1e-4f);
    settle();
    EXPECT_NEAR(tile->getScale(), 0.9f, 1e-4f);
}

// A replay hurried through thousands of moves a frame pops the same tiles again and again: each pop
// takes over from the one before, so after the frame the tile holds one animation, and it ends at its
// base scale.
TEST_F(LetterTileTest, PopsInOneFrameShareOneAnimation) {
    if (!cctest::PeakHeap::Available()) GTEST_SKIP() << "the heap is measured in the sanitized build only";
    LetterTile* tile = placedTile(LetterTile::SLOT_LETTER_SMALL, "C");
    stepFrame();
    {
        cctest::PeakHeap heap;
        for (int i = 0; i < 20000; ++i) tile->animatePop();
        EXPECT_NEAR(tile->getScale(), 1.17f, 1e-4f);
        // The frame lets go of the animations each pop replaced; kept, they would hold some 5 MB. The
        // frame itself may take a few hundred KB (the renderer's buffers).
        stepFrame();
        // The limit is 1,048,576 bytes, between the frame's own use and the roughly 250 bytes per
        // pop that 20000 kept animations would hold.
        EXPECT_LT(heap.Now(), 1u << 20);
    }
    settle();
    EXPECT_NEAR(tile->getScale(), 0.9f, 1e-4f);
}

}  // namespace
