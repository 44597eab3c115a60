// Where the rack puts its slots, pool places and buttons on each window the game opens, derived from
// the sizes of the bundle's frames and the part of the design the window shows.

#include <gtest/gtest.h>

#include <string>

#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "RackFixture.h"
#include "ViewMetrics.h"
#include "game/TutorialRecord.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Tooltip.h"

using namespace racktest;
using cocos2d::Rect;
using cocos2d::Size;
using cocos2d::Vec2;

namespace {

Size frameSize(const char* name) {
    cocos2d::Sprite* sprite = cocos2d::Sprite::createWithSpriteFrameName(name);
    EXPECT_NE(sprite, nullptr) << name;
    return sprite ? sprite->getContentSize() : Size();
}

class TileRackLayoutTest : public RackFixture, public ::testing::WithParamInterface<viewtest::Window> {
protected:
    viewtest::Window launchWindow() const override { return GetParam(); }

    void SetUp() override {
        RackFixture::SetUp();
        tile = frameSize("letter_block_blue.png");
        slot = frameSize("letter_space_empty_topbar.png");
        barHeight = frameSize("stretcher_guessbar_blue.png").height;
        gap = 0.08f * tile.height;
        width = cocos2d::Director::getInstance()->getWinSize().width;
        // The layouts take the visible part's size rounded to whole points.
        visible = Rect(ViewMetrics::_origin, ViewMetrics::_visibleSize);
    }

    // The slot centres' spacing, and that the row is centred on the window.
    void expectSlotRow(const TileRackV2* rack, float slotWidth, float spacing) {
        const int n = rack->getLetterCount();
        const auto& positions = rack->getPositions();
        for (int i = 1; i < n; ++i)
            EXPECT_NEAR(positions[i].x - positions[i - 1].x, slotWidth + spacing * slotWidth, 1e-3f) << i;
        const Rect shown = visibleRect();
        EXPECT_NEAR(positions[0].x - slotWidth / 2 - shown.getMinX(),
                    shown.getMaxX() - (positions[n - 1].x + slotWidth / 2), 1e-3f);
        for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(positions[i].y, rack->getBlueBar()->getPositionY());
    }

    Size tile, slot;
    float barHeight = 0, gap = 0;
    // The design's width, which the rack spans, and the part of the design the window shows, its size
    // in whole points.
    float width = 0;
    Rect visible;
};

// The rack's height counts from the design's bottom edge, which a window hides under its visible part.
TEST_P(TileRackLayoutTest, TheRackIsTwoTileRowsAndTheBarHighAndSitsUnderTheDrawingArea) {
    const float height = visible.getMinY() + 2 * tile.height + 2 * gap + barHeight;
    const float drawingBottom = height + 20;
    TileRackV2* rack = makeRack(drawingBottom);
    EXPECT_FLOAT_EQ(rack->getContentSize().height, height);
    EXPECT_FLOAT_EQ(rack->getContentSize().width, width);
    EXPECT_FLOAT_EQ(rack->updateDisplayLayout(drawingBottom), height);
    EXPECT_FLOAT_EQ(rack->getVerticalOffset(), drawingBottom - height);
    EXPECT_FLOAT_EQ(rack->getBlueBar()->getPositionY(),
                    visible.getMinY() + 2 * tile.height + 3 * gap + barHeight / 2);
    EXPECT_FLOAT_EQ(rack->getBlueBar()->getBoundingBox().size.width, width);
}

TEST_P(TileRackLayoutTest, TheBombAndShareButtonsStandAtTheRightOfThePool) {
    TileRackV2* rack = makeRack();
    const float margin = (visible.size.width - 8 * tile.width) / 9;
    const Rect bomb = rack->getBombButton()->getBoundingBox();
    EXPECT_NEAR(bomb.getMaxX(), visible.getMaxX() - margin, 1e-3f);
    EXPECT_NEAR(bomb.getMinY(), visible.getMinY() + tile.height + 2 * gap, 1e-3f);
    EXPECT_FLOAT_EQ(bomb.size.width, bomb.size.height);
    const Rect share = rack->getShareButton()->getBoundingBox();
    EXPECT_NEAR(share.getMaxX(), visible.getMaxX() - margin, 1e-3f);
    EXPECT_NEAR(share.getMinY(), visible.getMinY() + gap, 1e-3f);
}

TEST_P(TileRackLayoutTest, ShortAnswersSpaceTheirSlotsWiderThanEightLetters) {
    TileRackV2* three = guessingRack("cat");
    expectSlotRow(three, slot.width, 0.12f);
    three->removeFromParent();
    TileRackV2* eight = guessingRack("elephant");
    expectSlotRow(eight, slot.width, 0.05f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(eight->getTiles()[i]->getTileType(), LetterTile::SLOT_EMPTY);
}

TEST_P(TileRackLayoutTest, NineLettersUseTheSmallTypesAndTheNinthFrameAnIdOfItsOwn) {
    TileRackV2* rack = guessingRack("crocodile");
    expectSlotRow(rack, 0.9f * slot.width, 0.05f);
    const auto& tiles = rack->getTiles();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(tiles[i]->getTileType(), LetterTile::SLOT_EMPTY_SMALL);
        EXPECT_FLOAT_EQ(tiles[i]->getScale(), 0.9f);
    }
    EXPECT_EQ(tiles[8]->_tileId, 20);
    EXPECT_EQ(tiles[9]->_tileId, 8);
    tapPoolLetter(rack, "C");
    EXPECT_EQ(tiles[0]->getTileType(), LetterTile::SLOT_LETTER_SMALL);
}

TEST_P(TileRackLayoutTest, ThePoolIsTwoRowsOfSixLeftOfTheBombButton) {
    TileRackV2* rack = guessingRack("cat");
    const auto& positions = rack->getPositions();
    const float edge = 0.08f * slot.height;
    const float column = (visible.size.width - 7 * tile.width) / 8 * 0.35f;
    const float inset = (visible.size.width - 6 * (column + tile.width)) / 2 - DisplaySettings::DoubleMarginX;
    for (int k = 0; k < 12; ++k) {
        const Vec2 place = positions[3 + k];
        EXPECT_NEAR(place.x,
                    visible.getMinX() + column + tile.width / 2 + inset + (k % 6) * (column + tile.width),
                    1e-3f)
            << k;
        EXPECT_NEAR(place.y,
                    visible.getMinY() + (k < 6 ? 2 * edge + 1.5f * tile.height : edge + 0.5f * tile.height),
                    1e-3f)
            << k;
        EXPECT_EQ(rack->getTiles()[3 + k]->getPosition(), place);
    }
    EXPECT_LT(positions[8].x + tile.width / 2, rack->getBombButton()->getBoundingBox().getMinX());
    const Rect poolArea = rack->getPoolArea();
    EXPECT_FLOAT_EQ(poolArea.getMinY(), visible.getMinY() + rack->getVerticalOffset());
    EXPECT_FLOAT_EQ(poolArea.size.height, 2 * edge + 2 * tile.height);
}

TEST_P(TileRackLayoutTest, TheScreenShowsTheBackgroundAndThePoolTilesWhereTheyAre) {
    drawFramesSeen();
    TileRackV2* rack = guessingRack("cat");
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    // The frame's pixel under a world point (frame rows run down from the top).
    const auto pixelAt = [&frame, this](const Vec2& world) {
        const Vec2 p = framePoint(world);
        return frame.at(static_cast<int>(p.x), frame.height - 1 - static_cast<int>(p.y));
    };
    const auto colourAt = [&pixelAt](const Vec2& p) {
        const uint8_t* pixel = pixelAt(p);
        return std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
    };
    // Just above the lower row, between two tiles: the rack's own grey-green.
    const Vec2 between = screenOf(rack, 3 + 6) + Vec2(tile.width / 2 + 1, 0);
    EXPECT_EQ(colourAt(between), "219,224,219");
    // The lower left of every pool tile, clear of its letter and above its darker bevel: the tile's blue
    // (its gradient shades it by a step or two).
    for (int k = 0; k < 12; ++k) {
        const uint8_t* pixel = pixelAt(screenOf(rack, 3 + k) - Vec2(tile.width * 0.35f, tile.height * 0.3f));
        EXPECT_NEAR(pixel[0], 35, 2) << k;
        EXPECT_NEAR(pixel[1], 129, 2) << k;
        EXPECT_NEAR(pixel[2], 197, 2) << k;
    }
    // Above the rack: nothing drawn.
    const float rackTop = rack->getVerticalOffset() + rack->getContentSize().height;
    EXPECT_EQ(colourAt(Vec2(visible.getMidX(), (rackTop + visible.getMaxY()) / 2)), "0,0,0");
}

INSTANTIATE_TEST_SUITE_P(Windows, TileRackLayoutTest, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         [](const ::testing::TestParamInfo<viewtest::Window>& info) {
                             return viewtest::WindowName(info.param);
                         });

class TileRackTooltipTest : public RackFixture {
protected:
    void SetUp() override {
        RackFixture::SetUp();
        tutorial.Install();
    }
    void TearDown() override {
        tutorial.Remove();
        RackFixture::TearDown();
    }
    gametest::TutorialRecord tutorial;
};

// Shown once per player: the rack marks it seen in the player's record, which is stored once.
TEST_F(TileRackTooltipTest, TheBombTooltipShowsUntilItHasBeenSeenAndTheShareButtonHidesIt) {
    TileRackV2* rack = makeRack();
    EXPECT_TRUE(rack->getBombTooltip()->isVisible());
    EXPECT_TRUE(gametest::TutorialRecord::Seen(TileRackV2::kBombTooltip));
    EXPECT_EQ(tutorial.stores, 1);
    rack->getShareButton()->setPosition(Vec2(100, 10));
    rack->setIsInteractive(true);
    const Rect share = rack->getShareButton()->getBoundingBox();
    tap(rack->convertToWorldSpace(Vec2(share.getMidX(), share.getMidY())));
    EXPECT_EQ(notifications->names, std::vector<std::string>{"Share"});
    EXPECT_FALSE(rack->getBombTooltip()->isVisible());

    TileRackV2* seen = makeRack();
    EXPECT_FALSE(seen->getBombTooltip()->isVisible());
    seen->showBombTooltip(true);
    EXPECT_FALSE(seen->getBombTooltip()->isVisible());
    EXPECT_EQ(tutorial.stores, 1);
}

}  // namespace
