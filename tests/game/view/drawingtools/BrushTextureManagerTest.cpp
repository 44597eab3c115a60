#include "game/view/drawingtools/BrushTextureManager.h"

#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "renderer/Texture2D.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;

namespace {

class BrushTextureManagerTest : public cctest::EngineGLTest {};

TEST_F(BrushTextureManagerTest, OneImagePerPenSizeAndTheNearestForOtherSizes) {
    DrawingToolSize::ComputeMinMaxPenSize(320);  // 47, 266, 494, 722
    BrushTextureManager brushes;
    EXPECT_EQ(brushes.getBrushTexture(47), nullptr);
    brushes.createBrushTextures(320);
    Texture2D* small = brushes.getBrushTexture(47);
    ASSERT_NE(small, nullptr);
    // One point of margin on each side, an 8-bit alpha image.
    EXPECT_EQ(small->getPixelsWide(), 49);
    EXPECT_EQ(small->getPixelFormat(), Texture2D::PixelFormat::A8);
    EXPECT_EQ(brushes.getBrushTexture(158), small);
    // Widths 268 and 496 are equally far from 382: the larger size wins.
    EXPECT_EQ(brushes.getBrushTexture(382), brushes.getBrushTexture(494));
    EXPECT_EQ(brushes.getBrushTexture(5000), brushes.getBrushTexture(722));
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(BrushTextureManagerTest, ImageSideIsTheSizePlusAPointOfMarginOnEachSide) {
    Texture2D* brush = BrushTextureManager::generateBrushTexture(10);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getPixelsWide(), 12);
    EXPECT_FLOAT_EQ(brush->getContentSizeInPixels().width, 12);
    brush->release();
}

// A canvas sized anew at the same pen sizes and scale keeps its discs; a new pen size or content scale
// draws them again at their new side.
TEST_F(BrushTextureManagerTest, TheImagesAreMadeAgainOnlyForNewPenSizesOrANewScale) {
    DrawingToolSize::ComputeMinMaxPenSize(320);  // 47, 266, 494, 722
    BrushTextureManager brushes;
    brushes.createBrushTextures(320);
    Texture2D* small = brushes.getBrushTexture(47);
    ASSERT_NE(small, nullptr);
    brushes.createBrushTextures(320);
    EXPECT_EQ(brushes.getBrushTexture(47), small);

    director()->setContentScaleFactor(2);
    brushes.createBrushTextures(320);
    EXPECT_EQ(brushes.getBrushTexture(47)->getPixelsWide(), 98);
    director()->setContentScaleFactor(1);

    DrawingToolSize::ComputeMinMaxPenSize(221);
    brushes.createBrushTextures(221);
    const int smallest = DrawingToolSize::getNormalizedSize(0);
    ASSERT_NE(smallest, 47);
    EXPECT_EQ(brushes.getBrushTexture(smallest)->getPixelsWide(), smallest + 2);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
