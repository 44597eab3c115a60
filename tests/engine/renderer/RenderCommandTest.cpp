/*
 * Checks what render commands compute when they are initialised: index counts, material IDs,
 * batching flags, 3D flags and queue IDs. Nothing is drawn; the tests call init with small vertex
 * arrays and read the getters. Commands are often initialised twice to show which values follow
 * the new arguments and which persist. The quad tests also follow the index array that all
 * QuadCommands share, including its growth and its upper limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RendererFixture.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"

USING_NS_CC;

class RenderCommandTest : public RendererFixture {
protected:
    // This program's state has no user uniforms, so commands using it can be batched and get a
    // material ID from texture, program and blend.
    static GLProgramState* batchedState() {
        return GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    }
};

TEST_F(RenderCommandTest, IndexCountIsLoweredToWholeTriangles) {
    std::vector<V3F_C4B_T2F> verts(4);
    // Seven indices make two whole triangles with one left over: 7 / 3 = 2, and 2 * 3 = 6.
    std::vector<unsigned short> indices = {0, 1, 2, 3, 2, 1, 0};
    TrianglesCommand command;
    command.init(0, 1, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, {verts.data(), indices.data(), 4, 7},
                 Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getIndexCount(), 6);
}

TEST_F(RenderCommandTest, MaterialIdFollowsTextureProgramAndBlend) {
    std::vector<V3F_C4B_T2F> verts(3);
    std::vector<unsigned short> indices = {0, 1, 2};
    TrianglesCommand::Triangles triangles{verts.data(), indices.data(), 3, 3};
    TrianglesCommand command;
    command.init(0, 7, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    const uint32_t first = command.getMaterialID();
    // Only the global order changes, from 0 to 5, and it must not affect the material ID.
    command.init(5, 7, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getMaterialID(), first);
    command.init(0, 7, batchedState(), {GL_ONE, GL_ONE}, triangles, Mat4::IDENTITY, 0);
    EXPECT_NE(command.getMaterialID(), first);
    EXPECT_FALSE(command.isSkipBatching());

    TrianglesCommand other;
    other.init(0, 8, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4::IDENTITY, 0);
    EXPECT_NE(other.getMaterialID(), first);
}

TEST_F(RenderCommandTest, QuadCommandsWithEqualMaterialShareTheId) {
    V3F_C4B_T2F_Quad quads[2] = {};
    QuadCommand a;
    QuadCommand b;
    // Order and quad data differ while texture, program and blend match. Both commands also read
    // the shared index array from its start, so their index pointers are equal.
    a.init(-3, 4, batchedState(), BlendFunc::ALPHA_NON_PREMULTIPLIED, &quads[0], 1, Mat4::IDENTITY, 0);
    b.init(9, 4, batchedState(), BlendFunc::ALPHA_NON_PREMULTIPLIED, &quads[1], 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_EQ(a.getIndices(), b.getIndices());
}

TEST_F(RenderCommandTest, UserUniformsPreventBatching) {
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    ASSERT_GT(state->getUniformCount(), 0u);
    V3F_C4B_T2F_Quad quad = {};
    QuadCommand command;
    command.init(0, 4, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, 0);
    // ID 0 stands for a command that cannot be batched, because its uniform values belong to it
    // alone.
    EXPECT_EQ(command.getMaterialID(), 0u);
    EXPECT_TRUE(command.isSkipBatching());
    command.init(0, 4, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, 0);
    // Once set, the flag stays set: a second init with a batchable state does not clear it.
    EXPECT_TRUE(command.isSkipBatching());
}

TEST_F(RenderCommandTest, SharedQuadIndicesGrowByAQuarter) {
    // The shared array is process-wide; CTest runs each test in a process of its own.
    if (QuadCommand::getSharedIndexCapacity() != -1) GTEST_SKIP() << "needs a process without quad commands";
    std::vector<V3F_C4B_T2F_Quad> quads(500);
    auto* first = new QuadCommand();
    first->init(0, 1, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 2560);
    EXPECT_EQ(first->getIndexSize(), 2560);
    const unsigned short* initial = QuadCommand::getSharedIndices();
    // The second quad's six indices are the first quad's pattern moved up by four vertices.
    EXPECT_EQ(std::vector<unsigned short>(initial + 6, initial + 12),
              (std::vector<unsigned short>{4, 5, 6, 7, 6, 5}));

    QuadCommand grower;
    // 500 quads need 500 * 6 = 3000 indices, more than 2560, so the array grows to 3000 * 1.25 =
    // 3750.
    grower.init(0, 1, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), 500, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 3750);
    EXPECT_EQ(grower.getIndexSize(), 3750);
    // The command still pointing at the old array keeps it valid until the grower goes away.
    EXPECT_EQ(first->getIndices(), initial);
    EXPECT_EQ(first->getIndices()[11], 5);

    QuadCommand small;
    small.init(0, 1, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), 100, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 3750);
    // No growth is needed here, so the command reports its own 100 * 6 indices; the two that
    // created or enlarged the array reported its whole capacity.
    EXPECT_EQ(small.getIndexSize(), 600);
    // Goes before small and grower, which are destroyed at the end of the scope. As a local
    // declared ahead of them, first would outlive both.
    delete first;
}

TEST_F(RenderCommandTest, QuadCommandOverTheIndexLimitIsRefused) {
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::MAX_QUADS + 1);
    QuadCommand command;
    command.init(0, 1, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
                 QuadCommand::MAX_QUADS + 1, Mat4::IDENTITY, 0);
    // One quad too many drops the whole command rather than cutting it down to the limit.
    EXPECT_EQ(command.getIndexCount(), 0);
    EXPECT_EQ(command.getVertexCount(), 0);

    // The same command accepts exactly MAX_QUADS, so a refusal does not spoil later use.
    command.init(0, 1, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), QuadCommand::MAX_QUADS,
                 Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getIndexCount(), QuadCommand::MAX_QUADS * 6);
    EXPECT_LE(QuadCommand::MAX_QUADS * 6, QuadCommand::getSharedIndexCapacity());
    // The last index of quad n is n * 4 + 1, as with the 5 that ends quad 1; here n is MAX_QUADS -
    // 1.
    EXPECT_EQ(QuadCommand::getSharedIndices()[QuadCommand::MAX_QUADS * 6 - 1],
              (QuadCommand::MAX_QUADS - 1) * 4 + 1);
}

TEST_F(RenderCommandTest, CustomCommandWithoutCallbackDoesNothing) {
    CustomCommand command;
    // With func empty, execute must return quietly, since calling an empty std::function would
    // throw.
    command.execute();
    int calls = 0;
    command.func = [&calls] { ++calls; };
    command.execute();
    EXPECT_EQ(calls, 1);
}

TEST_F(RenderCommandTest, RenderAs3DWithoutCameraKeepsDepth) {
    CustomCommand command;
    command.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0.0f);
    // Flags are taken afresh by this init, so 0 clears the 3D mark left by the previous one.
    command.init(2, Mat4::IDENTITY, 0);
    EXPECT_FALSE(command.is3D());
    command.init(3);
    EXPECT_EQ(command.getGlobalOrder(), 3.0f);
}

TEST_F(RenderCommandTest, GroupIdsAreRecycledLastInFirstOut) {
    int released = 0;
    {
        GroupCommand first;
        released = first.getRenderQueueID();
        EXPECT_GT(released, 0);
    }
    // The ID was handed back when first was destroyed at the end of the inner scope, and the next
    // group takes it.
    GroupCommand again;
    EXPECT_EQ(again.getRenderQueueID(), released);
    GroupCommand other;
    EXPECT_NE(other.getRenderQueueID(), again.getRenderQueueID());
    const int before = again.getRenderQueueID();
    // A second init keeps the ID instead of drawing another one.
    again.init(1);
    EXPECT_EQ(again.getRenderQueueID(), before);
}
