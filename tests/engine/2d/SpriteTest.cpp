/*
 * Checks sprites from the numbers in their quads up to the pixels on the screen. Every test starts
 * with a small sheet written to a temporary folder and loaded into the frame cache, and its
 * description is kept for working out expected values. Tests of corners, texture coordinates and
 * colours read the quad directly and need no scene, while those of culling, draw counts and pixels
 * run a scene and step a frame. Sprites that draw themselves and sprites in a batch node are
 * compared with the same golden images, so both ways must give the same picture.
 */
#include "2d/Sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/EngineGLTest.h"
#include "support/GeometryMatchers.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

USING_NS_CC;

namespace {

// The same scatter of sprites for every scene that is compared with the golden image.
struct Placement {
    std::string frame;
    Vec2 position;
    float rotation;
    float scale;
    bool flipX;
    bool flipY;
};

// Builds a repeatable scatter from a fixed seed, so the tests that share a golden image place the
// same sprites. Adding, removing or moving a call to next changes everything drawn after it and
// makes the golden image useless.
std::vector<Placement> scatter(const std::vector<cctest::SheetFrame>& frames, int count) {
    std::vector<Placement> out;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        // The unsigned product is meant to wrap at 32 bits. The low bits of such a generator
        // repeat quickly, so bits 8 to 23 are used, giving 0 to 65535; the first call returns
        // 56342.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < count; ++i) {
        Placement p;
        p.frame = frames[next() % frames.size()].name;
        p.position = Vec2(static_cast<float>(next() % 480), static_cast<float>(next() % 320));
        // About one sprite in four is turned, by whole degrees. The second number is drawn only
        // for those, so the count of calls differs from sprite to sprite.
        p.rotation = (next() % 4 == 0) ? static_cast<float>(next() % 360) : 0.0f;
        // Gives 0.75, 1 or 1.25.
        p.scale = 0.75f + static_cast<float>(next() % 3) * 0.25f;
        p.flipX = next() % 5 == 0;
        p.flipY = next() % 7 == 0;
        out.push_back(p);
    }
    return out;
}

void place(Sprite* sprite, const Placement& p) {
    sprite->setPosition(p.position);
    sprite->setRotation(p.rotation);
    sprite->setScale(p.scale);
    sprite->setFlippedX(p.flipX);
    sprite->setFlippedY(p.flipY);
}

}  // namespace

class SpriteTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        _scope = std::make_unique<cctest::SearchPathScope>(_folder.path());
        // The description stays in the fixture because the tests need to know where each frame was
        // packed.
        _sheet = cctest::makeSpriteSheet(cctest::standardFrames());
        cctest::writeSpriteSheet(_folder, "sheet", _sheet, 2);
        // Needs the search path set up above, since the list is named without its folder.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }
    void TearDown() override {
        cctest::EngineGLTest::TearDown();
        _scope.reset();
    }

    Scene* runScene() {
        Scene* scene = Scene::create();
        director()->runWithScene(scene);
        return scene;
    }

    static Sprite* frameSprite(const std::string& name) { return Sprite::createWithSpriteFrameName(name); }

    // Corners in the order bottom left, bottom right, top left, top right, which is not the order
    // in which the quad stores them.
    static std::vector<Vec3> positions(const Sprite* sprite) {
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        return {q.bl.vertices, q.br.vertices, q.tl.vertices, q.tr.vertices};
    }
    // Pairs of u and v in the same corner order as positions, so element 0 is the u of the bottom
    // left corner and element 2 that of the bottom right.
    static std::vector<float> texCoords(const Sprite* sprite) {
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        return {q.bl.texCoords.u, q.bl.texCoords.v, q.br.texCoords.u, q.br.texCoords.v,
                q.tl.texCoords.u, q.tl.texCoords.v, q.tr.texCoords.u, q.tr.texCoords.v};
    }

    cctest::TempFolder _folder;
    std::unique_ptr<cctest::SearchPathScope> _scope;
    cctest::SpriteSheet _sheet;
};

TEST_F(SpriteTest, MissingTextureIsTheWhiteTwoByTwo) {
    for (Sprite* sprite : {Sprite::create(), Sprite::createWithTexture(nullptr)}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
        // Looked up only after a sprite was created, as it is the sprite that puts this texture
        // into the cache.
        Texture2D* white = director()->getTextureCache()->getTextureForKey("/cc_2x2_white_image");
        ASSERT_NE(white, nullptr);
        EXPECT_EQ(sprite->getTexture(), white);
        EXPECT_EQ(white->getPixelsWide(), 2);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
}

// A name that cannot be found makes creation fail, unlike a missing texture, which still gives a
// usable sprite.
TEST_F(SpriteTest, UnknownNamesGiveNull) {
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(Sprite::create("nope.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteTest, FileSpriteShowsTheWholeTexture) {
    _folder.write("solid.png", cctest::encodePngBytes(cctest::solidImage(6, 4, 10, 20, 30)));
    Sprite* sprite = Sprite::create("solid.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(6, 4));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 6, 4));
    EXPECT_EQ(sprite->getResourceName(), "solid.png");
    EXPECT_EQ(sprite->getResourceType(), 0);
    // The bottom corners have v 1 and the top ones v 0, because the first row of the texture is
    // the top of the picture.
    EXPECT_EQ(texCoords(sprite), (std::vector<float>{0, 1, 1, 1, 0, 0, 1, 0}));
}

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetAndFlipsMirrorIt) {
    // trim_left.png: 20 x 20 cut from 28 x 20, its centre 4 pixels left of the untrimmed centre.
    Sprite* sprite = frameSprite("trim_left.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(28, 20));
    // The trimmed part starts at (28 - 20) / 2 - 4 = 0 within the untrimmed size.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(0, 0));
    EXPECT_EQ(positions(sprite), (std::vector<Vec3>{{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {20, 20, 0}}));

    sprite->setFlippedX(true);
    // Each x becomes 28 - x: 0 turns into 28 and 20 into 8. The mirror runs across the untrimmed
    // width, so the empty margin changes sides too.
    EXPECT_EQ(positions(sprite), (std::vector<Vec3>{{28, 0, 0}, {8, 0, 0}, {28, 20, 0}, {8, 20, 0}}));
    sprite->setFlippedX(true);  // unchanged flag: mirrored once only
    EXPECT_EQ(positions(sprite)[0], Vec3(28, 0, 0));

    // Rebuilding the rect gives unmirrored corners at the mirrored offset and swapped coordinates.
    sprite->setSpriteFrame("trim_left.png");
    // With the flag set the offset changes sign, and the start becomes (28 - 20) / 2 + 4 = 8.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(8, 0));
    const cctest::SheetFrame& f = _sheet.frames[2];
    const float left = f.x / 128.0f;
    const float right = (f.x + 20) / 128.0f;
    EXPECT_EQ(texCoords(sprite)[0], right);  // bottom-left shows the right edge
    EXPECT_EQ(texCoords(sprite)[2], left);

    sprite->setFlippedX(false);
    // Clearing the flag mirrors the corners that are there now, which the rebuild left at 8 and
    // 28, so they become 20 and 0.
    EXPECT_EQ(positions(sprite), (std::vector<Vec3>{{20, 0, 0}, {0, 0, 0}, {20, 20, 0}, {0, 20, 0}}));
}

TEST_F(SpriteTest, RotatedFrameMapsCornersAcrossTheTurn) {
    // tall_rotated.png: 12 x 30, stored as a 30 x 12 region at (x, y) of the 128 x 128 sheet.
    const cctest::SheetFrame& f = _sheet.frames[1];
    // Guards the index used above, since the expected values are worked out from this entry.
    ASSERT_EQ(f.name, "tall_rotated.png");
    Sprite* sprite = frameSprite(f.name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_EQ(sprite->getContentSize(), Size(12, 30));
    const float left = f.x / 128.0f;
    // Across the sheet the region is 30 wide, the height of the upright frame.
    const float right = (f.x + 30) / 128.0f;
    const float top = f.y / 128.0f;
    const float bottom = (f.y + 12) / 128.0f;
    // The frame's left side lies along the top of the stored region and its upper side along the
    // right. So both left corners share v top, and both upper corners share u right.
    EXPECT_EQ(texCoords(sprite), (std::vector<float>{left, top, left, bottom, right, top, right, bottom}));

    sprite->setFlippedX(true);
    // The flag alone only moves the corners; setting the frame again rebuilds the texture
    // coordinates, which are what is checked here.
    sprite->setSpriteFrame(f.name);
    // Left and right of the upright frame are top and bottom in the sheet, so a horizontal flip
    // swaps the v values and leaves u alone.
    EXPECT_EQ(texCoords(sprite), (std::vector<float>{left, bottom, left, top, right, bottom, right, top}));
}

TEST_F(SpriteTest, OpacityScalesColoursOnlyWithPremultipliedAlpha) {
    Sprite* premultiplied = frameSprite("plain.png");
    ASSERT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(premultiplied->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    premultiplied->setOpacity(128);
    // White at opacity 128 becomes 255 * 128 / 255 = 128 in each colour, matching a blend function
    // that expects colours already multiplied.
    EXPECT_EQ(premultiplied->getQuad().tl.colors, Color4B(128, 128, 128, 128));

    Image image;
    const unsigned char pixels[16] = {};
    // The last argument marks the pixels as not premultiplied, which is what the sprite picks its
    // blend function by.
    ASSERT_TRUE(image.initWithRawData(pixels, 16, 2, 2, 8, false));
    Texture2D* straight = director()->getTextureCache()->addImage(&image, "/straight");
    ASSERT_NE(straight, nullptr);
    Sprite* sprite = Sprite::createWithTexture(straight);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    sprite->setOpacity(128);
    // Here the blend function applies the alpha itself, so scaling the colours as well would
    // darken the sprite twice.
    EXPECT_EQ(sprite->getQuad().br.colors, Color4B(255, 255, 255, 128));
}

TEST_F(SpriteTest, FrameQueries) {
    Sprite* sprite = frameSprite("trim_corner.png");
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("trim_corner.png");
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    EXPECT_FALSE(
        sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("small.png")));
    sprite->setSpriteFrame("no_such_frame.png");  // ignored
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    // An unknown animation must leave the sprite as it was, just like the unknown frame above.
    sprite->setDisplayFrameWithAnimationName("no_such_animation", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), frame);

    // Without a frame of its own the sprite describes its texture rectangle as a new one.
    Sprite* plain = Sprite::createWithTexture(frame->getTexture(), Rect(1, 2, 3, 4));
    SpriteFrame* made = plain->getSpriteFrame();
    EXPECT_EQ(made->getRectInPixels(), Rect(1, 2, 3, 4));
    EXPECT_EQ(made->getTexture(), frame->getTexture());
    EXPECT_EQ(plain->getDescription(),
              "<Sprite | Tag = -1, TextureID = " + std::to_string(frame->getTexture()->getName()) + ">");
}

TEST_F(SpriteTest, CullingFollowsTheVisibleRectangle) {
    Scene* scene = runScene();
    Sprite* inside = frameSprite("plain.png");
    Sprite* outside = frameSprite("plain.png");
    inside->setPosition(100, 100);
    // The frame is 24 wide, so at x -100 it covers -112 to -88 and misses the window completely.
    outside->setPosition(-100, 100);
    scene->addChild(inside);
    scene->addChild(outside);
    stepFrame();
    EXPECT_TRUE(inside->isInsideBounds());
    EXPECT_FALSE(outside->isInsideBounds());
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 1);
    // Six vertices are one quad, so the sprite outside was never handed to the renderer.
    EXPECT_EQ(director()->getRenderer()->getDrawnVertices(), 6);

    // Half an extent into the window is enough.
    outside->setPosition(-10, 100);
    stepFrame();
    // At x -10 the sprite reaches from -22 to 2, and those 2 points inside the window are enough
    // to draw it.
    EXPECT_TRUE(outside->isInsideBounds());
}

// Every frame drawn once plain, once flipped horizontally and once vertically, pixel-aligned at scale 1:
// each screen pixel must show exactly the frame's own pixel, whatever the rotation and trim in the sheet,
// whether the sprites draw themselves or through a batch node.
class SpritePixelTest : public SpriteTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SpritePixelTest, FramesShowTheirOwnPixelsWhateverTheirPacking) {
    Scene* scene = runScene();
    // The default 3D projection's eye distance (height / 1.1566) scales the scene a little; only the 2D
    // projection maps points to pixels one to one.
    director()->setProjection(Director::Projection::_2D);
    // Sprites are added to this node below, so the rest of the test is the same for both ways of
    // drawing.
    Node* parent = scene;
    if (GetParam()) {
        parent =
            SpriteBatchNode::createWithTexture(director()->getTextureCache()->getTextureForKey("sheet.png"));
        scene->addChild(parent);
    }
    struct Shown {
        int frame;
        bool flipX;
        bool flipY;
        Vec2 position;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < static_cast<int>(_sheet.frames.size()); ++i) {
        for (int variant = 0; variant < 3; ++variant) {
            // Each frame gets a column, 56 apart from x 40 on, and each variant a row: plain at y
            // 270, flipped horizontally at 180, flipped vertically at 90.
            Shown s{i, variant == 1, variant == 2, Vec2(40.0f + 56 * i, 270.0f - 90 * variant)};
            Sprite* sprite = frameSprite(_sheet.frames[i].name);
            sprite->setPosition(s.position);
            sprite->setFlippedX(s.flipX);
            sprite->setFlippedY(s.flipY);
            parent->addChild(sprite);
            shown.push_back(s);
        }
    }
    stepFrame();
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 1);
    const cctest::RgbaImage frame = readFrame();

    int wrong = 0;
    for (const Shown& s : shown) {
        const cctest::SheetFrame& f = _sheet.frames[s.frame];
        // Distance from the untrimmed left edge to the trimmed part; a flip mirrors the offset.
        // For trim_left.png it is 4 - 4 = 0 plain and 4 + 4 = 8 flipped.
        const int ox = (f.sourceWidth - f.width) / 2 + (s.flipX ? -f.offsetX : f.offsetX);
        const int oy = (f.sourceHeight - f.height) / 2 + (s.flipY ? -f.offsetY : f.offsetY);
        // Sprites are anchored at their centre, so half the untrimmed size leads from the position
        // to the edge.
        const int left = static_cast<int>(s.position.x) - f.sourceWidth / 2 + ox;
        const int bottom = static_cast<int>(s.position.y) - f.sourceHeight / 2 + oy;
        for (int v = 0; v < f.height; ++v) {
            for (int u = 0; u < f.width; ++u) {
                uint8_t expected[4];
                // The expected pixel is read from the mirrored place in the unflipped frame.
                cctest::framePixel(s.frame, s.flipX ? f.width - 1 - u : u, s.flipY ? f.height - 1 - v : v,
                                   f.width, f.height, expected);
                // v counts down from the frame's top, whereas rows on the screen count up from the
                // bottom. The next line turns the row round again, as the captured image starts
                // with its top row.
                const int glRow = bottom + f.height - 1 - v;
                const uint8_t* actual = frame.at(left + u, frame.height - 1 - glRow);
                for (int c = 0; c < 3; ++c) {
                    // What reaches the screen is colour times alpha, so 200 at alpha 128 should
                    // show as 100. A difference of up to 2 is allowed for rounding along the way.
                    const int premultiplied = expected[c] * expected[3] / 255;
                    if (std::abs(actual[c] - premultiplied) > 2) ++wrong;
                }
            }
        }
    }
    // Mismatches are counted and reported once, which keeps a broken frame from flooding the log
    // with a failure for each channel.
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(matchesGolden("sprites_every_frame_flipped"));
}

INSTANTIATE_TEST_SUITE_P(Paths, SpritePixelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("batched") : std::string("self_rendered");
                         });

TEST_F(SpriteTest, ThousandSheetSpritesDrawInOneBatch) {
    Scene* scene = runScene();
    for (const Placement& p : scatter(_sheet.frames, 1000)) {
        Sprite* sprite = frameSprite(p.frame);
        place(sprite, p);
        scene->addChild(sprite);
    }
    stepFrame();
    // All sprites use the sheet's texture, so the renderer can merge their separate commands into
    // a single draw.
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 1);
    EXPECT_TRUE(matchesGolden("sprites_thousand_from_sheet"));
}

TEST_F(SpriteTest, BatchNodeDrawsTheSameSceneWithOneCommand) {
    Scene* scene = runScene();
    Texture2D* texture = director()->getTextureCache()->getTextureForKey("sheet.png");
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    scene->addChild(batch);
    for (const Placement& p : scatter(_sheet.frames, 1000)) {
        Sprite* sprite = frameSprite(p.frame);
        place(sprite, p);
        batch->addChild(sprite);
    }
    stepFrame();
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 1);
    // 1000 quads of 6 vertices each, all in the batch node's one command.
    EXPECT_EQ(director()->getRenderer()->getDrawnVertices(), 6000);
    // The same golden image as for the sprites that draw themselves, so turning, scaling and
    // flipping must come out alike in the atlas.
    EXPECT_TRUE(matchesGolden("sprites_thousand_from_sheet"));
}

TEST_F(SpriteTest, BatchedSpriteKeepsTheAtlasTexture) {
    Texture2D* texture = director()->getTextureCache()->getTextureForKey("sheet.png");
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    Sprite* sprite = frameSprite("plain.png");
    batch->addChild(sprite);
    EXPECT_EQ(sprite->getBatchNode(), batch);
    EXPECT_EQ(sprite->getTextureAtlas(), batch->getTextureAtlas());
    sprite->setTexture(static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(sprite->getTexture(), texture);
    batch->removeChild(sprite, true);
    EXPECT_EQ(sprite->getBatchNode(), nullptr);
    // An index of -1 means that the sprite holds no slot in an atlas.
    EXPECT_EQ(sprite->getAtlasIndex(), -1);
}
