/*
 * Checks how Scale9Sprite cuts an image into nine cells, stretches them over a requested size and
 * draws them. The usual path is to build a sprite from a small generated picture with cells(), set
 * its size, and call show() to run the frame that rebuilds the mesh. The result is then read as
 * vertices through grid() or as colours from the rendered frame. A size change only marks the
 * slices dirty, so the mesh has to be read after show().
 */
#include "ui/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "UIFixture.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "support/ImageFixtures.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

using namespace cocos2d;
using cocos2d::ui::Scale9Sprite;

namespace {

// A 30 x 30 image of nine 10 x 10 cells, each of its own colour, so any stretched or misplaced cell
// shows in a picture. With the frame line, a dark line around the whole image shows where the
// borders end; without it no pixel of the image is black, so every drawn pixel differs from the
// cleared frame.
std::vector<uint8_t> cellPixels(bool frameLine = true) {
    // Listed from the top left, as pixel row 0 is the top of the image. The pixel at x 5, y 25
    // takes entry 2 * 3 + 0 = 6, so (200, 40, 200) is the bottom-left cell.
    static const uint8_t kCells[9][3] = {{200, 40, 40},  {40, 200, 40},   {40, 40, 200},
                                         {200, 200, 40}, {255, 255, 255}, {40, 200, 200},
                                         {200, 40, 200}, {120, 60, 20},   {20, 60, 120}};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const uint8_t* cell = kCells[(y / 10) * 3 + x / 10];
            const bool edge = frameLine && (x == 0 || y == 0 || x == 29 || y == 29);
            rgba.insert(rgba.end(), {edge ? uint8_t(0) : cell[0], edge ? uint8_t(0) : cell[1],
                                     edge ? uint8_t(0) : cell[2], 255});
        }
    }
    return rgba;
}

class Scale9SpriteTest : public UIFixture {
protected:
    // The insets describe the centre cell: x and y from the image's top left, then width and
    // height. The default marks the middle third. The two pictures go under separate names so that
    // they stay separate textures.
    Scale9Sprite* cells(const Rect& insets = Rect(10, 10, 10, 10), bool frameLine = true) {
        Texture2D* tex = frameLine ? texture("/cells", 30, 30, cellPixels())
                                   : texture("/cells-solid", 30, 30, cellPixels(false));
        Scale9Sprite* sprite =
            Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 30, 30)));
        EXPECT_NE(sprite, nullptr);
        sprite->setCapInsets(insets);
        return sprite;
    }

    // Runs one frame with the sprite in the scene, so the grid is rebuilt.
    void show(Scale9Sprite* sprite) {
        if (!sprite->getParent()) scene()->addChild(sprite);
        stepFrame();
    }

    // With nine-slicing on, vertices run left to right in rows from the bottom, so row r, column c
    // is vertex r * 4 + c. The reference points into the inner sprite, so the sprite must have an
    // image.
    static const TrianglesCommand::Triangles& grid(Scale9Sprite* sprite) {
        return sprite->getSprite()->getPolygonInfo().getTriangles();
    }
};

// One size and inset pair with the mesh expected for it. The columns and rows are the x and y of
// the four grid lines, in the sprite's own points.
struct GridCase {
    std::string name;
    Size size;
    // Counted from the top, while rows count from the bottom. Rect(5, 10, 15, 5) on the 30-point
    // image leaves a bottom border of 30 - 10 - 5 = 15, so the second row lies at 15 and its v is
    // (10 + 5) / 30 = 0.5.
    Rect insets;
    std::vector<float> columns;
    std::vector<float> rows;
    Vec2 innerUV;  // texture coordinate of the second row's second vertex
};

class Scale9GridTest : public Scale9SpriteTest, public ::testing::WithParamInterface<GridCase> {};

// Checks all 16 positions, but texture coordinates only at two outer corners and at vertex 5. The
// size moves positions and leaves the texture cuts alone, so the 15 x 15 case expects the same
// innerUV as the 100 x 40 one.
TEST_P(Scale9GridTest, CornersKeepTheirSizeAndTheCentreTakesTheRest) {
    const GridCase& c = GetParam();
    Scale9Sprite* sprite = cells(c.insets);
    sprite->setContentSize(c.size);
    show(sprite);

    const TrianglesCommand::Triangles& t = grid(sprite);
    ASSERT_EQ(t.vertCount, 16);
    ASSERT_EQ(t.indexCount, 54);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const Vec3& p = t.verts[row * 4 + column].vertices;
            EXPECT_FLOAT_EQ(p.x, c.columns[column]) << "row " << row << " column " << column;
            EXPECT_FLOAT_EQ(p.y, c.rows[row]) << "row " << row << " column " << column;
        }
    }
    // The image's bottom left is texture (0, 1), its top right (1, 0).
    EXPECT_FLOAT_EQ(t.verts[0].texCoords.u, 0.0f);
    EXPECT_FLOAT_EQ(t.verts[0].texCoords.v, 1.0f);
    EXPECT_FLOAT_EQ(t.verts[5].texCoords.u, c.innerUV.x);
    EXPECT_FLOAT_EQ(t.verts[5].texCoords.v, c.innerUV.y);
    EXPECT_FLOAT_EQ(t.verts[15].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(t.verts[15].texCoords.v, 0.0f);
    // Cells row by row, two triangles each.
    EXPECT_EQ(std::vector<unsigned short>(t.indices, t.indices + 6),
              (std::vector<unsigned short>{4, 0, 5, 1, 5, 0}));
    // The ninth cell starts at index 8 * 6 = 48 and its lower-left vertex is 10, so its indices
    // are those of the first cell plus 10.
    EXPECT_EQ(std::vector<unsigned short>(t.indices + 48, t.indices + 54),
              (std::vector<unsigned short>{14, 10, 15, 11, 15, 10}));
}

// At 100 x 40 the 10-point borders stay and the centre gets 80 x 20. Zero insets must give the
// same grid, as a third of 30 is 10. At 15 x 15 the borders would need 20, so they shrink by 15 /
// 20 to 7.5 and the two middle lines meet.
INSTANTIATE_TEST_SUITE_P(Sizes, Scale9GridTest,
                         ::testing::Values(GridCase{"Stretched100x40",
                                                    Size(100, 40),
                                                    Rect(10, 10, 10, 10),
                                                    {0, 10, 90, 100},
                                                    {0, 10, 30, 40},
                                                    Vec2(10.0f / 30, 20.0f / 30)},
                                           GridCase{"ZeroInsetsAreThirds",
                                                    Size(100, 40),
                                                    Rect::ZERO,
                                                    {0, 10, 90, 100},
                                                    {0, 10, 30, 40},
                                                    Vec2(10.0f / 30, 20.0f / 30)},
                                           GridCase{"SmallerThanBordersCollapsesCentre",
                                                    Size(15, 15),
                                                    Rect(10, 10, 10, 10),
                                                    {0, 7.5f, 7.5f, 15},
                                                    {0, 7.5f, 7.5f, 15},
                                                    Vec2(10.0f / 30, 20.0f / 30)},
                                           GridCase{"NaturalSize",
                                                    Size(30, 30),
                                                    Rect(5, 10, 15, 5),
                                                    {0, 5, 20, 30},
                                                    {0, 15, 20, 30},
                                                    Vec2(5.0f / 30, 0.5f)}),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

// The insets play no part here: the image stretches as a whole, on two triangles that share the
// diagonal between vertices 1 and 2.
TEST_F(Scale9SpriteTest, SimpleRenderingIsOneQuadOverThePreferredSize) {
    Scale9Sprite* sprite = cells();
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    sprite->setContentSize(Size(100, 40));
    show(sprite);

    const TrianglesCommand::Triangles& t = grid(sprite);
    ASSERT_EQ(t.vertCount, 4);
    ASSERT_EQ(t.indexCount, 6);
    EXPECT_EQ(std::vector<unsigned short>(t.indices, t.indices + 6),
              (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(t.verts[0].vertices, Vec3(0, 0, 0));
    EXPECT_EQ(t.verts[3].vertices, Vec3(100, 40, 0));
    EXPECT_FLOAT_EQ(t.verts[3].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(t.verts[3].texCoords.v, 0.0f);
}

TEST_F(Scale9SpriteTest, ResizingToTheCurrentSizeLeavesTheGridAlone) {
    Scale9Sprite* sprite = cells();
    sprite->setContentSize(Size(100, 40));
    show(sprite);
    // The frame run by show() has cleared the flag, so a dirty state seen below can only come from
    // the setters called after it.
    ASSERT_FALSE(sprite->isSlicesDirty());
    sprite->setContentSize(Size(100, 40));
    EXPECT_FALSE(sprite->isSlicesDirty());
    sprite->setPreferredSize(Size(60, 40));
    EXPECT_TRUE(sprite->isSlicesDirty());
    EXPECT_EQ(sprite->getPreferredSize(), Size(60, 40));
}

TEST_F(Scale9SpriteTest, WithoutNineSliceThePlainImageSitsAtItsOwnSizeByThePlainAnchor) {
    Scale9Sprite* sprite = cells();
    sprite->setContentSize(Size(100, 40));
    // The setters take effect on the image before any frame runs. The node stays 100 x 40 and the
    // image is placed at anchor times node size, here (0, 1) x (100, 40) = (0, 40).
    sprite->setScale9Enabled(false);
    sprite->setAnchorPoint(Vec2(0, 1));
    Sprite* image = sprite->getSprite();
    EXPECT_EQ(image->getContentSize(), Size(30, 30));
    EXPECT_EQ(image->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(image->getPosition(), Vec2(0, 40));
    EXPECT_EQ(image->getPolygonInfo().getVertCount(), 4);

    // Anchored at its top left, the node covers x 100 to 200 and y 60 to 100, but the image only x
    // 100 to 130 and y 70 to 100. So (135, 95) and (105, 65) lie inside the node and must still be
    // black.
    sprite->setPosition(Vec2(100, 100));
    show(sprite);
    const cctest::RgbaImage frame = readFrame();
    // The image's top-left cell at the node's top left, nothing beyond its own 30 points.
    EXPECT_TRUE(isColor(frame, 105, 95, 200, 40, 40));
    EXPECT_TRUE(isColor(frame, 135, 95, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 105, 65, 0, 0, 0));
}

TEST_F(Scale9SpriteTest, FactoriesFailOnMissingImages) {
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-such-frame"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-such-frame", Rect(1, 1, 1, 1)), nullptr);
    EXPECT_EQ(Scale9Sprite::create(""), nullptr);
    EXPECT_EQ(Scale9Sprite::create("/no/such/image.png"), nullptr);
    // Without arguments the factory gives a node that has no inner sprite, so grid() must not be
    // used on it.
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSprite(), nullptr);
    show(empty);  // nothing to draw, nothing to rebuild
}

// The flip is kept as a negative x scale in the node, and the class's own getters hide the sign.
// The qualified Node:: call skips the override and reads the stored -2.
TEST_F(Scale9SpriteTest, FlippedXKeepsTheScaleItWasGiven) {
    Scale9Sprite* sprite = cells();
    sprite->setScale(2);
    sprite->setFlippedX(true);
    EXPECT_FLOAT_EQ(sprite->Node::getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScale(), 2.0f);
}

// This compares pointers, so it relies on the engine handing out one shared state for each program
// name. The program is set on the inner sprite, which draws the image, and NORMAL must bring the
// usual one back.
TEST_F(Scale9SpriteTest, GreyStateUsesTheGreyProgramOnTheImage) {
    Scale9Sprite* sprite = cells();
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getSprite()->getGLProgramState(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE));
    sprite->setState(Scale9Sprite::State::NORMAL);
    EXPECT_EQ(
        sprite->getSprite()->getGLProgramState(),
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
}

TEST_F(Scale9SpriteTest, StretchedNormalAndGreyMatchTheGolden) {
    Scale9Sprite* normal = cells();
    normal->setContentSize(Size(100, 40));
    normal->setPosition(Vec2(120, 160));
    Scale9Sprite* grey = cells();
    grey->setContentSize(Size(100, 40));
    grey->setPosition(Vec2(360, 160));
    grey->setState(Scale9Sprite::State::GRAY);
    scene()->addChild(normal);
    // Runs the single frame that rebuilds and draws both sprites, which is why the first one was
    // added by hand.
    show(grey);

    const cctest::RgbaImage frame = readFrame();
    // Corners unstretched: the bottom-left cell ends 10 points in, the centre spans the rest.
    EXPECT_TRUE(isColor(frame, 75, 145, 200, 40, 200));
    EXPECT_TRUE(isColor(frame, 120, 160, 255, 255, 255));
    EXPECT_TRUE(isColor(frame, 165, 175, 40, 40, 200));
    EXPECT_TRUE(matchesGolden("ui_scale9_normal_and_grey"));
}

// A nine-patch file: a 1-pixel border of cap marks around a 30 x 30 picture. The marks give the
// insets, and the border is neither part of the size nor of the drawn texture.
TEST_F(Scale9SpriteTest, NinePatchFileLeavesItsMarkedBorderOut) {
    cctest::PngSpec png;
    png.width = 32;
    png.height = 32;
    png.colorType = 6;  // RGBA
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool border = x == 0 || y == 0 || x == 31 || y == 31;
            // Marks differ from the rest of the border only in alpha. Positions 11 to 20, less the
            // 1-pixel border, are 10 to 19 in the picture, its middle third both ways.
            const bool mark = (y == 0 && x >= 11 && x <= 20) || (x == 0 && y >= 11 && y <= 20);
            const uint8_t alpha = border ? (mark ? 255 : 0) : 255;
            png.rows.insert(png.rows.end(),
                            {uint8_t(border ? 0 : 90), uint8_t(border ? 0 : 160), 200, alpha});
        }
    }
    cctest::TempFolder folder;
    const std::string path = folder.write("panel.9.png", cctest::toString(cctest::encodePng(png)));
    Scale9Sprite* sprite = Scale9Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    EXPECT_GT(sprite->getCapInsets().size.width, 0);
    sprite->setContentSize(Size(90, 60));
    show(sprite);

    const TrianglesCommand::Triangles& t = grid(sprite);
    ASSERT_EQ(t.vertCount, 16);
    EXPECT_FLOAT_EQ(t.verts[0].vertices.x, 0);
    EXPECT_FLOAT_EQ(t.verts[15].vertices.x, 90);
    EXPECT_FLOAT_EQ(t.verts[15].vertices.y, 60);
    // The drawn part runs from 1.3 to 31.3 texels, so it is still 30 wide, the size of the picture
    // without its border.
    EXPECT_FLOAT_EQ(t.verts[0].texCoords.u, 1.3f / 32);
    EXPECT_FLOAT_EQ(t.verts[15].texCoords.u, 31.3f / 32);
}

// Trimmed and rotated frames of a sprite sheet: at its natural size the grid covers exactly what the
// plain sprite of the same frame covers, with the same texture corners, leaving the trimmed margins
// transparent.
struct FrameCase {
    std::string frame;
};

class Scale9FrameTest : public Scale9SpriteTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override {
        Scale9SpriteTest::SetUp();
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            cctest::writeSpriteSheet(_folder, "sheet", sheet, 2));
    }

    cctest::TempFolder _folder;
};

// The plain sprite is the reference: it stays out of the scene and only lends its size and quad.
// The test therefore needs no numbers for where a frame sits in the sheet or how it is turned.
TEST_P(Scale9FrameTest, GridCoversWhatThePlainSpriteCovers) {
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName(GetParam().frame);
    ASSERT_NE(sprite, nullptr);
    show(sprite);
    Sprite* plain = Sprite::createWithSpriteFrameName(GetParam().frame);
    EXPECT_EQ(sprite->getContentSize(), plain->getContentSize());

    const TrianglesCommand::Triangles& t = grid(sprite);
    ASSERT_EQ(t.vertCount, 16);
    const V3F_C4B_T2F_Quad& quad = plain->getQuad();
    // Vertices 0 and 3 end the bottom row of the 4 x 4 grid, 12 and 15 the top row.
    const struct {
        int index;
        const V3F_C4B_T2F& corner;
    } corners[] = {{0, quad.bl}, {3, quad.br}, {12, quad.tl}, {15, quad.tr}};
    for (const auto& c : corners) {
        EXPECT_NEAR(t.verts[c.index].vertices.x, c.corner.vertices.x, 1e-4) << "vertex " << c.index;
        EXPECT_NEAR(t.verts[c.index].vertices.y, c.corner.vertices.y, 1e-4) << "vertex " << c.index;
        EXPECT_NEAR(t.verts[c.index].texCoords.u, c.corner.texCoords.u, 1e-4) << "vertex " << c.index;
        EXPECT_NEAR(t.verts[c.index].texCoords.v, c.corner.texCoords.v, 1e-4) << "vertex " << c.index;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Scale9FrameTest,
                         ::testing::Values(FrameCase{"plain.png"}, FrameCase{"tall_rotated.png"},
                                           FrameCase{"trim_left.png"}, FrameCase{"trim_up_rotated.png"},
                                           FrameCase{"trim_corner.png"}, FrameCase{"wide_rotated.png"},
                                           FrameCase{"trim_big.png"}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             // GoogleTest wants letters and digits in parameter names, so
                             // "tall_rotated.png" becomes "tallrotated".
                             std::string name = info.param.frame.substr(0, info.param.frame.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

// Insets wider and taller than the 30 x 30 image shrink to a one-point centre, as the image view's do:
// the sprite still covers the whole of its size.
TEST_F(Scale9SpriteTest, InsetsLargerThanTheImageStillCoverTheWholeSize) {
    Scale9Sprite* sprite = cells(Rect(5, 5, 100, 100));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(Vec2(100, 100));
    sprite->setContentSize(Size(120, 80));
    show(sprite);
    const cctest::RgbaImage frame = readFrame();
    const auto covered = [&](int x, int y) {
        const uint8_t* p = pixel(frame, x, y);
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    };
    // Each corner sample lies 3 or 4 points inside the 120 x 80 box, because this picture has a
    // black frame line, which covered() would take for a hole.
    for (const auto& [x, y] : {std::pair{103, 103}, {216, 103}, {103, 176}, {216, 176}, {160, 140}}) {
        EXPECT_TRUE(covered(x, y)) << "at " << x << "," << y;
    }
    EXPECT_FALSE(covered(222, 140));
    EXPECT_FALSE(covered(160, 182));
}

// Insets that reach past the image's edges are cut to the image: the sprite still covers exactly its
// content size, with every pixel inside drawn and none outside, wherever it stands.
struct CoverCase {
    std::string name;
    Rect insets;
    Vec2 position;
};

class Scale9CoverTest : public Scale9SpriteTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(Scale9CoverTest, CoversExactlyItsContentSize) {
    const CoverCase& c = GetParam();
    Scale9Sprite* sprite = cells(c.insets, false);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(c.position);
    sprite->setContentSize(Size(100, 40));
    show(sprite);

    const cctest::RgbaImage frame = readFrame();
    const Rect box(c.position.x, c.position.y, 100, 40);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* p = pixel(frame, x, y);
            const bool drawn = p[0] != 0 || p[1] != 0 || p[2] != 0;
            // Tests the pixel's centre, since containsPoint() counts both edges as inside. For a
            // box from 173 to 273, pixel 273 would pass by its corner but fails by its centre at
            // 273.5.
            const bool inside = box.containsPoint(Vec2(x + 0.5f, y + 0.5f));
            // Both a hole inside the box and paint outside it count as wrong; only the first is
            // described, to keep a failure short.
            if (drawn == inside) continue;
            if (wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + (inside ? " not drawn" : " drawn");
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
}

// On the 30-point image, an inset from 20 to 40 keeps 20 to 30, and one from -10 to 10 keeps 0 to
// 10. Rect(40, -30, 5, 10) does not touch the image at all. Cases away from the origin are needed
// because at (0, 0) anything drawn too far left or down would fall outside the frame and go
// unseen.
INSTANTIATE_TEST_SUITE_P(
    Insets, Scale9CoverTest,
    ::testing::Values(CoverCase{"PastRightAndBottomAtOrigin", Rect(20, 20, 20, 20), Vec2::ZERO},
                      CoverCase{"PastRightAndBottomAwayFromOrigin", Rect(20, 20, 20, 20), Vec2(173, 121)},
                      CoverCase{"NegativeLeftAtOrigin", Rect(-10, 10, 20, 10), Vec2::ZERO},
                      CoverCase{"NegativeLeftAwayFromOrigin", Rect(-10, 10, 20, 10), Vec2(173, 121)},
                      CoverCase{"NegativeTopAwayFromOrigin", Rect(10, -10, 10, 20), Vec2(250, 47)},
                      CoverCase{"WhollyOutsideAwayFromOrigin", Rect(40, -30, 5, 10), Vec2(61, 205)}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

}  // namespace
