/*
 * Checks that a sprite batch node keeps the quads of its texture atlas in step with its sprites
 * when they are added, sorted, removed, hidden or refused. Sprites are cut from one shared 100 x
 * 30 texture, and the x of each cut acts as a mark, so a test can read quads back and tell whose
 * they are. Tests of sorting, hiding and draw counts put the batch in a running scene and step a
 * frame, since that is when the node brings its atlas up to date; the others read the atlas right
 * after the change. The last tests cover an atlas node filled by hand and who owns the arrays of a
 * polygon info.
 */
#include "2d/SpriteBatchNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "2d/AtlasNode.h"
#include "2d/PolygonInfo.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/EngineGLTest.h"
#include "support/GeometryMatchers.h"

USING_NS_CC;

class SpriteBatchNodeTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        // The fixture owns the reference that new gives, and TearDown gives it back before the
        // base class shuts down.
        _texture = new Texture2D();
        // Four bytes a pixel, 12000 in all, of opaque white. The width of 100 matters: quadMarks
        // turns a texture coordinate back into a mark by multiplying by 100.
        const std::vector<unsigned char> pixels(100 * 30 * 4, 0xFF);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // half-made texture.
        ASSERT_TRUE(_texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                           Texture2D::PixelFormat::RGBA8888, 100, 30, Size(100, 30)));
    }
    void TearDown() override {
        _texture->release();
        cctest::EngineGLTest::TearDown();
    }

    // A sprite whose texture rectangle's x marks it in the atlas.
    Sprite* marked(int mark) {
        return Sprite::createWithTexture(_texture, Rect(static_cast<float>(mark), 0, 1, 1));
    }

    // Places each descendant at the slot its atlas index names, so the result shows the order of
    // the quads and not that of the descendants list. A slot that no sprite claims stays null and
    // makes a comparison fail.
    static std::vector<Sprite*> atlasOrder(SpriteBatchNode* batch) {
        std::vector<Sprite*> out(static_cast<size_t>(batch->getTextureAtlas()->getTotalQuads()), nullptr);
        for (Sprite* sprite : batch->getDescendants()) {
            // A sprite without a slot, or with one past the last quad, is left out instead of
            // being written outside the vector.
            if (sprite->getAtlasIndex() >= 0 && sprite->getAtlasIndex() < static_cast<ssize_t>(out.size())) {
                out[static_cast<size_t>(sprite->getAtlasIndex())] = sprite;
            }
        }
        return out;
    }

    // The texture x of each quad in the atlas, in atlas order.
    static std::vector<int> quadMarks(SpriteBatchNode* batch) {
        std::vector<int> out;
        TextureAtlas* atlas = batch->getTextureAtlas();
        for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) {
            // The coordinate is x / 100, so mark 29 is kept as roughly 0.29. Adding 0.5 before the
            // cast cuts off the fraction keeps a product just under 29 from turning into 28.
            out.push_back(static_cast<int>(atlas->getQuads()[i].bl.texCoords.u * 100 + 0.5f));
        }
        return out;
    }

    Texture2D* _texture = nullptr;
};

TEST_F(SpriteBatchNodeTest, ChildrenBelowZeroComeBeforeTheirParent) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture, 0);
    scene->addChild(batch);

    Sprite* parent = marked(10);
    Sprite* below = marked(20);
    Sprite* above = marked(30);
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    batch->addChild(parent);
    // Sorting waits for the next frame. Until then the quads stand with the parent first and its
    // children in the order they were added.
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{parent, below, above}));

    stepFrame();
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{below, parent, above}));
    // Reading the quads as well proves that the vertex data moved and not just the indices kept by
    // the sprites.
    EXPECT_EQ(quadMarks(batch), (std::vector<int>{20, 10, 30}));
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 1);

    // Reordering inside the batch moves the quads with their sprites.
    above->setLocalZOrder(-2);
    parent->reorderChild(above, -2);
    stepFrame();
    // Both children are now below zero, so -2 comes first, then -1, and the parent is last.
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{above, below, parent}));
    EXPECT_EQ(quadMarks(batch), (std::vector<int>{30, 20, 10}));
}

TEST_F(SpriteBatchNodeTest, AtlasGrowsByAThirdWhenFull) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture, 0);
    // Asking for no capacity still gives room for 29 quads.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // Fills the atlas exactly. A full atlas does not grow by itself; the next add that finds no
    // room makes it grow.
    for (int i = 0; i < 29; ++i) batch->addChild(marked(i));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    batch->addChild(marked(29));
    // 30 quads are needed, and 30 plus a third of 30 is 40.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
}

// The last step of growth lands on the most an atlas can hold instead of jumping past it.
TEST_F(SpriteBatchNodeTest, AtlasGrowsUpToTheMostAnAtlasHolds) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture, 0);
    Sprite* stamp = marked(1);
    // The loop runs one time more than the atlas has room for, so the last insert finds it full
    // and must leave both counts at the maximum. One sprite stamped into every slot saves creating
    // thousands of them.
    for (ssize_t i = 0; i <= TextureAtlas::MAX_CAPACITY; ++i) batch->insertQuadFromSprite(stamp, i);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), TextureAtlas::MAX_CAPACITY);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), TextureAtlas::MAX_CAPACITY);
}

TEST_F(SpriteBatchNodeTest, RemovingADescendantShiftsTheLaterOnes) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture, 4);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 4; ++i) {
        // Marks start at 1, so the sprite at position i of the vector carries mark i + 1.
        sprites.push_back(marked(i + 1));
        batch->addChild(sprites.back());
    }
    // Slot 1 is freed and the later quads close the gap: mark 3 moves from slot 2 to 1 and mark 4
    // from slot 3 to 2. The removed sprite can still be read below because it sits in the
    // autorelease pool and no frame is stepped in this test.
    batch->removeChild(sprites[1], true);
    EXPECT_EQ(sprites[0]->getAtlasIndex(), 0);
    EXPECT_EQ(sprites[2]->getAtlasIndex(), 1);
    EXPECT_EQ(sprites[3]->getAtlasIndex(), 2);
    EXPECT_EQ(quadMarks(batch), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(sprites[1]->getBatchNode(), nullptr);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(sprites[0]->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchNodeTest, UnchangedZOrderDoesNotReorder) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture);
    Sprite* sprite = marked(1);
    batch->addChild(sprite, 3);
    // Order of arrival decides between siblings of equal z. A new number for an unchanged z would
    // move the sprite behind its equals.
    const int arrival = sprite->getOrderOfArrival();
    batch->reorderChild(sprite, 3);
    EXPECT_EQ(sprite->getOrderOfArrival(), arrival);
}

TEST_F(SpriteBatchNodeTest, EmptyBatchQueuesNothing) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    scene->addChild(SpriteBatchNode::createWithTexture(_texture));
    stepFrame();
    // With no quads the node must not cost a draw call.
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 0);
}

TEST_F(SpriteBatchNodeTest, HiddenSpriteAndItsChildrenCollapse) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture);
    Sprite* parent = marked(1);
    Sprite* child = marked(2);
    parent->setPosition(50, 50);
    parent->addChild(child);
    batch->addChild(parent);
    // Hiding does not take the quads out of the atlas. They keep their slots and shrink to a
    // single point, so the indices of other sprites stay valid.
    parent->setVisible(false);
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    scene->addChild(batch);
    stepFrame();
    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    // Slot 0 is the parent and slot 1 the child, which is itself still flagged visible but must
    // collapse with its parent.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(quads[i].tr.vertices, Vec3(0, 0, 0));
        EXPECT_EQ(quads[i].bl.vertices, Vec3(0, 0, 0));
    }
    parent->setVisible(true);
    stepFrame();
    // The 1 x 1 sprite is centred on (50, 50), so its lower left corner is half a unit less on
    // both axes. The quads are fetched anew instead of relying on the earlier pointer.
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.vertices, Vec3(49.5f, 49.5f, 0));
}

TEST_F(SpriteBatchNodeTest, InsertedSpriteTakesTheSlotWithoutBecomingAChild) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture, 1);
    Sprite* letter = marked(7);
    letter->setPosition(10, 0);
    // Slot 2 needs room for three quads while the atlas was made for one, so the insert has to
    // grow it first.
    batch->insertQuadFromSprite(letter, 2);
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(letter->getBatchNode(), batch);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 3);
}

// The atlas holds quads of sprites only: a subtree with any other node in it is refused whole, from
// the batch node and from a batched sprite alike, and the batch keeps drawing what it had.
TEST_F(SpriteBatchNodeTest, SubtreesHoldingOtherNodesAreRefusedWithALogLine) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_texture);
    scene->addChild(batch);
    Sprite* kept = marked(1);
    batch->addChild(kept);

    Sprite* holder = marked(2);
    holder->addChild(Node::create());
    ::testing::internal::CaptureStdout();
    batch->addChild(holder);
    // Fetching the text also ends the capture, which must happen before the second one can start.
    EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(holder->getParent(), nullptr);
    EXPECT_EQ(holder->getBatchNode(), nullptr);

    Sprite* deeper = marked(3);
    Sprite* middle = marked(4);
    middle->addChild(Node::create());
    // This add succeeds because neither sprite is in a batch yet. The plain node ends up two
    // levels below the sprite offered to the batch, so a check of direct children alone would miss
    // it.
    deeper->addChild(middle);
    ::testing::internal::CaptureStdout();
    kept->addChild(deeper);
    EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(deeper->getParent(), nullptr);

    stepFrame();
    EXPECT_EQ(batch->getDescendants(), std::vector<Sprite*>{kept});
    EXPECT_EQ(quadMarks(batch), std::vector<int>{1});
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 1);
}

class AtlasNodeTest : public SpriteBatchNodeTest {};

TEST_F(AtlasNodeTest, ItemCountsAndPremultipliedColour) {
    AtlasNode* node = AtlasNode::create(_texture, 10, 10, 4);
    ASSERT_NE(node, nullptr);
    // Cells of 10 x 10 in a 100 x 30 texture give 10 in a row and 3 in a column. The number of
    // quads is separate from the 30 cells.
    EXPECT_EQ(node->getItemsPerRow(), 10);
    EXPECT_EQ(node->getItemsPerColumn(), 3);
    EXPECT_EQ(node->getQuadsToDraw(), 4);
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 4);

    // Raw uploads are not premultiplied: the colour is kept as set.
    EXPECT_FALSE(node->isOpacityModifyRGB());
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    node->setOpacityModifyRGB(true);
    node->setOpacity(128);
    node->setColor(Color3B(255, 255, 255));
    // The qualified call skips the override and shows the stored colour, scaled by opacity: 255 *
    // 128 / 255 = 128. The override hands back the colour as it was set.
    EXPECT_EQ(node->Node::getColor(), Color3B(128, 128, 128));
    EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
}

TEST_F(AtlasNodeTest, DrawsItsQuadsWithOneCommand) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    AtlasNode* node = AtlasNode::create(_texture, 10, 10, 3);
    // The quads are written straight into the atlas's own array, side by side from x 0 to 30. The
    // atlas does not notice such writes, so its total has to be raised by hand afterwards or
    // nothing would be drawn.
    V3F_C4B_T2F_Quad* quads = node->getTextureAtlas()->getQuads();
    for (int i = 0; i < 3; ++i) {
        const float x = 10.0f * i;
        quads[i].bl.vertices = Vec3(x, 0, 0);
        quads[i].br.vertices = Vec3(x + 10, 0, 0);
        quads[i].tl.vertices = Vec3(x, 10, 0);
        quads[i].tr.vertices = Vec3(x + 10, 10, 0);
        quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = Color4B::WHITE;
    }
    node->getTextureAtlas()->increaseTotalQuadsWith(3);
    scene->addChild(node);
    stepFrame();
    EXPECT_EQ(director()->getRenderer()->getDrawnBatches(), 1);
    // Each quad is drawn as two triangles, so 3 quads make 18 vertices.
    EXPECT_EQ(director()->getRenderer()->getDrawnVertices(), 18);

    // Asking for more quads than the atlas holds draws only those it has.
    node->setQuadsToDraw(50);
    stepFrame();
    EXPECT_EQ(director()->getRenderer()->getDrawnVertices(), 18);
}

TEST(PolygonInfoTest, CopyOfAQuadOwnsItsArrays) {
    V3F_C4B_T2F_Quad quad = {};
    quad.tr.vertices = Vec3(4, 5, 0);
    PolygonInfo info;
    // The info only points into the caller's quad here, so the quad must outlive it.
    info.setQuad(&quad);
    EXPECT_FALSE(info.ownsArrays());
    EXPECT_EQ(info.triangles.verts, &quad.tl);

    PolygonInfo copy(info);
    EXPECT_TRUE(copy.ownsArrays());
    EXPECT_EQ(copy.triangles.vertCount, 4);
    EXPECT_EQ(copy.triangles.indexCount, 6);
    EXPECT_NE(copy.triangles.verts, info.triangles.verts);
    // The corners lie in the quad as top left, bottom left, top right, bottom right, which makes
    // index 2 the top right corner set above. The indices 0 1 2 and 3 2 1 split them into two
    // triangles.
    EXPECT_EQ(copy.triangles.verts[2].vertices, Vec3(4, 5, 0));
    EXPECT_EQ((std::vector<unsigned short>(copy.triangles.indices, copy.triangles.indices + 6)),
              (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));

    PolygonInfo assigned;
    assigned = copy;
    PolygonInfo& self = assigned;
    // Assigning an info to itself must not free its arrays before copying from them.
    assigned = self;
    EXPECT_EQ(assigned.triangles.vertCount, 4);
    EXPECT_TRUE(assigned.ownsArrays());
}
