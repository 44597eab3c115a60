/*
 * Checks the canvas geometry on the CPU side, comparing vertices, indices and frame rectangles
 * with values worked out by hand. Quads and lines are tested alone first, then merged into a
 * batch, where indices must be shifted and must still fit in 16 bits. The manager test follows
 * batch pointers across frames to show that they are reused. Each test builds its own objects, so
 * the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/view/canvas/KDBatchedMesh.h"
#include "game/view/canvas/KDBatchedMeshManager.h"
#include "game/view/canvas/KDTexture.h"
#include "game/view/canvas/LineMesh.h"
#include "game/view/canvas/QuadMesh.h"

namespace {

// Positions get a tolerance because rotation goes through sine and cosine; the parameter w is the
// expected v coordinate.
void expectVertex(const KDVertex& v, float x, float y, float u, float w) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, w);
}

TEST(QuadMesh, CentredSquareRotationAndTextureCoordinates) {
    QuadMesh quad;
    quad.updateVerticesCentered(10, 20, 4);
    // This reference has to stay bound to the quad's own vertices, since the checks after each
    // later update read through it.
    const auto& v = quad.getVertices();
    expectVertex(v[0], 8, 18, 0, 0);
    expectVertex(v[1], 8, 22, 0, 1);
    expectVertex(v[2], 12, 18, 1, 0);
    expectVertex(v[3], 12, 22, 1, 1);
    EXPECT_EQ(quad.getIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));

    // A quarter turn about the centre (1, 0.5) of a 2 x 1 rectangle.
    quad.updateVertices(0, 0, 2, 1, 90);
    // Corner (0, 0) lies at (-1, -0.5) from the centre; the turn maps (x, y) to (-y, x), giving
    // (0.5, -1), hence (1.5, -0.5).
    expectVertex(v[0], 1.5f, -0.5f, 0, 0);
    expectVertex(v[3], 0.5f, 1.5f, 1, 1);

    quad.updateUVCoords(0.25f, 0.5f, 0.75f, 1);
    EXPECT_FLOAT_EQ(v[1].u, 0.25f);
    EXPECT_FLOAT_EQ(v[1].v, 1);
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
}

TEST(LineMesh, CapsBodyAndCapAlongTheSegment) {
    LineMesh line;
    line.updateVertices(0, 0, 10, 0, 4);
    const auto& v = line.getVertices();
    // Direction (1, 0), normal (0, -1).
    expectVertex(v[0], -2, -2, 0, 0);
    expectVertex(v[1], -2, 2, 0, 1);
    // The body keeps u at 0.5 from end to end, so only the caps, each half the width (2) long,
    // span the texture's left and right halves.
    expectVertex(v[2], 0, -2, 0.5f, 0);
    expectVertex(v[3], 0, 2, 0.5f, 1);
    expectVertex(v[4], 10, -2, 0.5f, 0);
    expectVertex(v[5], 10, 2, 0.5f, 1);
    expectVertex(v[6], 12, -2, 1, 0);
    expectVertex(v[7], 12, 2, 1, 1);
    EXPECT_EQ(line.getIndices().size(), 18u);
}

TEST(KDBatchedMesh, MergesMeshesWithOffsetIndicesAndReverses) {
    QuadMesh quad;
    LineMesh line;
    KDBatchedMesh batch;
    batch.addMesh(&quad);
    batch.addMesh(&line);
    EXPECT_EQ(batch.getMeshCount(), 2);
    ASSERT_EQ(batch.getVertices().size(), 12u);
    ASSERT_EQ(batch.getIndices().size(), 24u);
    // The quad fills vertices 0 to 3 and indices 0 to 5, so the line's indices start at position 6
    // and are raised by 4.
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(batch.getIndices()[6 + i], line.getIndices()[i] + 4);

    const std::vector<uint16_t> before = batch.getIndices();
    batch.reverse();
    EXPECT_EQ(batch.getIndices().front(), before.back());
    batch.reverse();
    EXPECT_EQ(batch.getIndices(), before);

    batch.clear();
    EXPECT_EQ(batch.getMeshCount(), 0);
    EXPECT_TRUE(batch.getVertices().empty());
    EXPECT_TRUE(batch.getIndices().empty());
}

TEST(KDBatchedMesh, RefusesMeshesPastTheSixteenBitIndexLimit) {
    QuadMesh quad;
    KDBatchedMesh batch;
    for (size_t i = 0; i < KDBatchedMesh::kMaxVertices / 4; ++i) batch.addMesh(&quad);
    EXPECT_EQ(batch.getVertices().size(), KDBatchedMesh::kMaxVertices);
    EXPECT_FALSE(batch.canAdd(&quad));
    // The last quad starts at vertex 65532 and its final index adds 3, which is the largest value
    // a uint16_t holds.
    EXPECT_EQ(batch.getIndices().back(), 65535);
}

TEST(KDBatchedMeshManager, MeshesOfOneFrameComeBackInTheNextBeforeNewOnesAreMade) {
    KDBatchedMeshManager manager;
    std::set<KDBatchedMesh*> firstFrame;
    for (int i = 0; i < 3; ++i) firstFrame.insert(manager.getMesh());
    EXPECT_EQ(firstFrame.size(), 3u);
    manager.updateFrame();
    // The pool now holds the three handed out plus the two that waited in the current pool.
    std::set<KDBatchedMesh*> secondFrame;
    for (int i = 0; i < 5; ++i) secondFrame.insert(manager.getMesh());
    for (KDBatchedMesh* mesh : firstFrame) EXPECT_TRUE(secondFrame.count(mesh));
    manager.updateFrame();
    std::set<KDBatchedMesh*> thirdFrame;
    for (int i = 0; i < 5; ++i) thirdFrame.insert(manager.getMesh());
    // Equal sets mean that five requests were met without a new mesh; the order of reuse is left
    // open.
    EXPECT_EQ(thirdFrame, secondFrame);
}

TEST(KDTexture, FrameRectangle) {
    KDTexture texture;
    EXPECT_TRUE(texture.init("brush.png"));
    EXPECT_EQ(texture.getName(), "brush.png");
    texture.setFrameRect(0, 0, 0, 0, 64, 64);
    EXPECT_FALSE(texture.getIsUsingFrameRect());
    texture.setFrameRect(16, 0, 32, 64, 128, 64);
    EXPECT_TRUE(texture.getIsUsingFrameRect());
    // The frame is divided by the texture size: 16 / 128 = 0.125, 32 / 128 = 0.25 and 64 / 64 = 1.
    EXPECT_FLOAT_EQ(texture.getNormalizedFrame().origin.x, 0.125f);
    EXPECT_FLOAT_EQ(texture.getNormalizedFrame().size.width, 0.25f);
    EXPECT_FLOAT_EQ(texture.getNormalizedFrame().size.height, 1.0f);
    EXPECT_FLOAT_EQ(texture.getFrame().size.width, 32);
}

}  // namespace
