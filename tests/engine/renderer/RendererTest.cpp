/*
 * Feeds the renderer hand-made commands and checks what comes out: the number of batches and
 * indices drawn, the order in which custom callbacks run, and in some tests the pixels read back.
 * RendererTest makes a renderer of its own and two textures that differ only in name, while
 * RendererGroupTest works on the director's renderer for nested queues and clearing. Commands are
 * queued by address with addCommand() and take effect in render(), so a test keeps them and their
 * vertices alive until then. The batch and vertex counts are read after render(), or from a
 * callback in the middle of it.
 */
#include "renderer/Renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "RendererFixture.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"

USING_NS_CC;

namespace {

// A quad in clip space (the tests draw with an identity projection).
V3F_C4B_T2F_Quad makeQuad(float left, float bottom, float right, float top, Color4B color) {
    V3F_C4B_T2F_Quad quad;
    // The texture's v coordinate is 0 at the top edge and 1 at the bottom, opposite to the y axis
    // of the positions.
    quad.tl = {Vec3(left, top, 0), color, Tex2F(0, 0)};
    quad.bl = {Vec3(left, bottom, 0), color, Tex2F(0, 1)};
    quad.tr = {Vec3(right, top, 0), color, Tex2F(1, 0)};
    quad.br = {Vec3(right, bottom, 0), color, Tex2F(1, 1)};
    return quad;
}

}  // namespace

class RendererTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        // With an identity projection the corners given to makeQuad() reach clip space unchanged.
        Director::getInstance()->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        // Each test gets a new renderer, so no counts or queued commands carry over. Its buffers
        // are made in initGLView(), which needs the context that the base set-up provides.
        _renderer = std::make_unique<Renderer>();
        _renderer->initGLView();
        _white = makeTexture();
        _other = makeTexture();
        // One opaque white texel leaves the vertex colour as it is when the two are multiplied, so
        // the pixel tests can expect pure colours.
        const GLubyte texel[4] = {255, 255, 255, 255};
        for (GLuint texture : {_white, _other}) {
            GL::bindTexture2D(texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    }

    void TearDown() override {
        // The renderer goes first, while the GL state it was set up with is still there.
        _renderer.reset();
        GL::deleteTexture(_white);
        GL::deleteTexture(_other);
        RendererFixture::TearDown();
    }

    // The quads queued through addQuad() share this state and one blend function, so the texture
    // alone decides whether two of them have equal materials.
    static GLProgramState* batchedState() {
        return GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    }

    // Adds a single untransformed quad. The command is queued by address, so it has to stay where
    // it is until render() has run.
    void addQuad(QuadCommand& command, V3F_C4B_T2F_Quad* quad, GLuint texture, float globalOrder = 0) {
        command.init(globalOrder, texture, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quad, 1,
                     Mat4::IDENTITY, 0);
        _renderer->addCommand(&command);
    }

    std::unique_ptr<Renderer> _renderer;
    GLuint _white = 0;
    GLuint _other = 0;
};

TEST_F(RendererTest, EqualMaterialsAreDrawnWithOneCall) {
    V3F_C4B_T2F_Quad quads[2] = {makeQuad(-1, -1, 0, 0, Color4B::RED), makeQuad(0, 0, 1, 1, Color4B::RED)};
    QuadCommand first;
    QuadCommand second;
    addQuad(first, &quads[0], _white);
    addQuad(second, &quads[1], _white);
    GLCallCounter calls;
    _renderer->render();
    EXPECT_EQ(_renderer->getDrawnBatches(), 1);
    // The count is of indices, not corners: two triangles per quad make 6, and 2 x 6 = 12.
    EXPECT_EQ(_renderer->getDrawnVertices(), 12);
    EXPECT_EQ(calls["glDrawElements"], 1);
}

TEST_F(RendererTest, DifferentMaterialInBetweenGivesThreeDraws) {
    // Zeroed quads will do here, as the test looks at counts and not at pixels.
    V3F_C4B_T2F_Quad quads[3] = {};
    QuadCommand commands[3];
    addQuad(commands[0], &quads[0], _white);
    addQuad(commands[1], &quads[1], _other);
    addQuad(commands[2], &quads[2], _white);
    _renderer->render();
    // The third quad has the first one's material but may not be joined to it across the second,
    // since that would change the drawing order. That leaves three batches of 6 indices, 18 in
    // all.
    EXPECT_EQ(_renderer->getDrawnBatches(), 3);
    EXPECT_EQ(_renderer->getDrawnVertices(), 18);
}

TEST_F(RendererTest, CustomCommandSplitsARun) {
    V3F_C4B_T2F_Quad quads[2] = {};
    QuadCommand first;
    QuadCommand second;
    CustomCommand custom;
    // Starts at -1 so that a callback that never ran can't be mistaken for one that saw no
    // batches.
    ssize_t batchesWhenCustomRan = -1;
    custom.init(0);
    custom.func = [&] { batchesWhenCustomRan = _renderer->getDrawnBatches(); };
    addQuad(first, &quads[0], _white);
    _renderer->addCommand(&custom);
    addQuad(second, &quads[1], _white);
    _renderer->render();
    // The first quad must already be drawn when the callback runs, or custom drawing would land
    // underneath something queued before it.
    EXPECT_EQ(batchesWhenCustomRan, 1);
    // The callback adds no batch of its own, but it keeps two quads of equal material from being
    // merged.
    EXPECT_EQ(_renderer->getDrawnBatches(), 2);
}

TEST_F(RendererTest, CommandsThatSkipBatchingAreDrawnAlone) {
    GLProgramState* withUniforms =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    V3F_C4B_T2F_Quad quads[3] = {};
    QuadCommand commands[3];
    // These two commands are alike in texture, state and blending, so merging them would give two
    // batches in total with the plain quad below. Three shows that each was drawn by itself.
    for (int i = 0; i < 2; ++i) {
        commands[i].init(0, _white, withUniforms, BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1,
                         Mat4::IDENTITY, 0);
        _renderer->addCommand(&commands[i]);
    }
    addQuad(commands[2], &quads[2], _white);
    _renderer->render();
    EXPECT_EQ(_renderer->getDrawnBatches(), 3);
}

TEST_F(RendererTest, BatchThatWouldPassTheVertexLimitIsFlushedFirst) {
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::MAX_QUADS);
    QuadCommand first;
    QuadCommand second;
    first.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
               QuadCommand::MAX_QUADS, Mat4::IDENTITY, 0);
    second.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
                QuadCommand::MAX_QUADS, Mat4::IDENTITY, 0);
    _renderer->addCommand(&first);
    _renderer->addCommand(&second);
    _renderer->render();
    // The materials are equal, so the split comes from size alone: the second command doesn't fit
    // behind the first, which has to be drawn before the staging arrays are filled again.
    EXPECT_EQ(_renderer->getDrawnBatches(), 2);
    EXPECT_EQ(_renderer->getDrawnVertices(), 2 * QuadCommand::MAX_QUADS * 6);
}

TEST_F(RendererTest, CommandOfExactlyTheVertexLimitFitsAnEmptyBatch) {
    std::vector<V3F_C4B_T2F> verts(Renderer::VBO_SIZE);
    // The vertex count is what is tested, so one triangle is enough. Its last index, 65535, is the
    // largest an unsigned short can hold.
    std::vector<unsigned short> indices = {0, 1, 65535};
    TrianglesCommand full;
    full.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED,
              {verts.data(), indices.data(), Renderer::VBO_SIZE, 3}, Mat4::IDENTITY, 0);
    V3F_C4B_T2F_Quad quad = {};
    QuadCommand next;
    _renderer->addCommand(&full);
    addQuad(next, &quad, _white);
    _renderer->render();
    // The full command is accepted, so the limit itself is allowed. It leaves no room for the
    // quad's vertices, which therefore go into a second batch despite the equal material.
    EXPECT_EQ(_renderer->getDrawnBatches(), 2);
    EXPECT_EQ(_renderer->getDrawnVertices(), 3 + 6);
}

TEST_F(RendererTest, CommandLargerThanTheStagingArraysIsRefused) {
    // One vertex too many, with a harmless index count, so that the vertex limit alone is put to
    // the test.
    std::vector<V3F_C4B_T2F> verts(Renderer::VBO_SIZE + 1);
    // Three indices too many rather than one keeps the count at whole triangles.
    std::vector<unsigned short> indices(Renderer::INDEX_VBO_SIZE + 3);
    TrianglesCommand tooManyVertices;
    tooManyVertices.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED,
                         {verts.data(), indices.data(), Renderer::VBO_SIZE + 1, 3}, Mat4::IDENTITY, 0);
    TrianglesCommand tooManyIndices;
    tooManyIndices.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED,
                        {verts.data(), indices.data(), 3, Renderer::INDEX_VBO_SIZE + 3}, Mat4::IDENTITY, 0);
    V3F_C4B_T2F_Quad quad = {};
    QuadCommand fine;
    _renderer->addCommand(&tooManyVertices);
    _renderer->addCommand(&tooManyIndices);
    addQuad(fine, &quad, _white);
    _renderer->render();
    // Both oversized commands are dropped without stopping the frame: the quad queued behind them
    // is still drawn, with its 6 indices.
    EXPECT_EQ(_renderer->getDrawnBatches(), 1);
    EXPECT_EQ(_renderer->getDrawnVertices(), 6);
}

TEST_F(RendererTest, GlobalOrderDecidesDrawingOrder) {
    std::vector<std::string> order;
    CustomCommand commands[5];
    // Lower orders are drawn first. The two zeros are equal, so they must keep the order in which
    // they were added, which is what their names record.
    const float orders[] = {1, 0, -1, 0, 2};
    const char* names[] = {"plus one", "zero first", "minus one", "zero second", "plus two"};
    for (int i = 0; i < 5; ++i) {
        commands[i].init(orders[i]);
        // The name is copied into the callback because i has moved on by the time render() calls
        // it. The list is captured by reference, so the callbacks all append to the same one.
        commands[i].func = [&order, name = names[i]] { order.push_back(name); };
        _renderer->addCommand(&commands[i]);
    }
    _renderer->render();
    EXPECT_EQ(order,
              (std::vector<std::string>{"minus one", "zero first", "zero second", "plus one", "plus two"}));
}

TEST_F(RendererTest, EmptyFrameDrawsNothing) {
    GLCallCounter calls;
    _renderer->render();
    EXPECT_EQ(calls["glDrawElements"], 0);
    EXPECT_EQ(_renderer->getDrawnBatches(), 0);
}

TEST_F(RendererTest, WithoutAViewNothingIsExecutedAndQueuesEmpty) {
    Renderer renderer;
    int runs = 0;
    CustomCommand custom;
    custom.func = [&runs] { ++runs; };
    renderer.addCommand(&custom);
    renderer.render();
    EXPECT_EQ(runs, 0);
    // Giving the renderer its view now shows that the first render() threw the command away: had
    // it stayed queued, this second frame would run it.
    renderer.initGLView();
    renderer.render();
    EXPECT_EQ(runs, 0);
}

TEST_F(RendererTest, WithoutARunningSceneEverythingIsVisible) {
    // The expected result depends on there being no scene, so a leftover one stops the test here.
    ASSERT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    Mat4 farAway;
    Mat4::createTranslation(5000, 5000, 0, &farAway);
    EXPECT_TRUE(_renderer->checkVisibility(farAway, Size(1, 1)));
}

TEST_F(RendererTest, BatchRecordsGrowByFortyPercent) {
    std::vector<V3F_C4B_T2F_Quad> quads(500);
    // Sized in full beforehand, because the renderer is handed the address of each element and a
    // growing vector would move them.
    std::vector<QuadCommand> commands(500);
    // Alternating textures keep neighbours from merging, so 500 quads need 500 batch records.
    for (int i = 0; i < 500; ++i) addQuad(commands[i], &quads[i], i % 2 ? _other : _white);
    _renderer->render();
    EXPECT_EQ(_renderer->getDrawnBatches(), 500);
    // 500 x 1.4 = 700.
    EXPECT_EQ(_renderer->getBatchCapacity(), 700);
}

TEST_F(RendererTest, BatchedQuadsReachTheFrame) {
    V3F_C4B_T2F_Quad quads[2] = {makeQuad(-1, -1, 0, 0, Color4B::RED), makeQuad(0, 0, 1, 1, Color4B::GREEN)};
    QuadCommand first;
    QuadCommand second;
    // The renderer moves vertices by each command's model-view on the CPU.
    Mat4 moveLeft;
    // Moves the second quad from x 0..1 to -1..0, which puts it in the top left quarter of clip
    // space, directly above the first.
    Mat4::createTranslation(-1, 0, 0, &moveLeft);
    first.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, &quads[0], 1, Mat4::IDENTITY, 0);
    second.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, &quads[1], 1, moveLeft, 0);
    _renderer->addCommand(&first);
    _renderer->addCommand(&second);
    _renderer->render();
    // Different model-view matrices don't split the batch, as the vertices are already transformed
    // when they are staged.
    EXPECT_EQ(_renderer->getDrawnBatches(), 1);

    const cctest::RgbaImage frame = readFrame();
    // Rows are counted from the top here, so y = 300 lies near the bottom of the 320-high frame.
    const uint8_t* bottomLeft = frame.at(60, 300);
    const uint8_t* topLeft = frame.at(60, 20);
    const uint8_t* topRight = frame.at(420, 20);
    EXPECT_EQ(std::vector<int>(bottomLeft, bottomLeft + 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<int>(topLeft, topLeft + 4), (std::vector<int>{0, 255, 0, 255}));
    // The second quad would have covered this corner without its move. Zero alpha shows that
    // nothing was drawn there.
    EXPECT_EQ(topRight[3], 0);
}

TEST_F(RendererTest, DrawsWithoutVertexArrayObjects) {
    Configuration::GPUInfo info;
    // The made-up extension list names no vertex array support, so the configuration reports none
    // whatever the real GPU offers.
    info.extensions = "GL_OES_mapbuffer";
    Configuration::getInstance()->gatherGPUInfo(info);
    ASSERT_FALSE(Configuration::getInstance()->supportsShareableVAO());
    // A new renderer is needed, since the fixture's one was set up under the real capabilities.
    Renderer renderer;
    renderer.initGLView();

    V3F_C4B_T2F_Quad quad = makeQuad(-1, -1, 1, 1, Color4B::BLUE);
    QuadCommand command;
    command.init(0, _white, batchedState(), BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY, 0);
    renderer.addCommand(&command);
    renderer.render();
    // The configuration is shared by the whole process, so the real capabilities are put back for
    // the tests that follow.
    Configuration::getInstance()->gatherGPUInfo();

    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(frame.at(240, 160)[2], 255);
    EXPECT_EQ(renderer.getDrawnBatches(), 1);
}

// The director's own renderer, given its buffers as the director gives them when it gets a view. Each
// test ends by purging that director: a later one (made by another fixture, or by a test that purged
// it itself) has a renderer that never got a view, so remembering an earlier set-up would not do.
class RendererGroupTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        Director::getInstance()->getRenderer()->initGLView();
    }
    void TearDown() override {
        Director::getInstance()->purgeDirector();
        RendererFixture::TearDown();
    }
};

TEST_F(RendererGroupTest, NestedQueueIsDrawnInPlaceAndStateRestored) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    std::vector<std::string> order;
    auto record = [&order](CustomCommand& command, const char* name, float z) {
        command.init(z);
        command.func = [&order, name] { order.push_back(name); };
    };
    CustomCommand before, after, innerLate, innerEarly, orphan;
    record(before, "before", 0);
    record(after, "after", 0);
    // These orders count only inside the group's queue. In the main queue, 5 would come after
    // "after" and -5 before "before".
    record(innerLate, "inner late", 5);
    record(innerEarly, "inner early", -5);
    record(orphan, "orphan", 0);

    GroupCommand group;
    GroupCommand unused;
    group.init(0);
    renderer->addCommand(&before);
    renderer->addCommand(&group);
    // Between pushGroup() and popGroup(), added commands go to the group's queue. The group
    // command itself was put into the main queue first, and its place there decides when the
    // nested ones run.
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&innerLate);
    renderer->addCommand(&innerEarly);
    renderer->popGroup();
    // This group is never added as a command, so nothing leads render() to its queue and "orphan"
    // must not run.
    renderer->pushGroup(unused.getRenderQueueID());
    renderer->addCommand(&orphan);
    renderer->popGroup();
    renderer->addCommand(&after);

    // Set straight in GL to values unlike the fixture's, so the checks after render() show whether
    // the caller's state was put back.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    renderer->render();

    EXPECT_EQ(order, (std::vector<std::string>{"before", "inner early", "inner late", "after"}));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE);

    order.clear();
    // A second frame with nothing added runs nothing, because rendering emptied the queues.
    renderer->render();
    EXPECT_TRUE(order.empty());
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

TEST_F(RendererGroupTest, ClearUsesTheClearColourAndLeavesDepthWriteOff) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setClearColor(Color4F(0, 0, 1, 1));
    renderer->clear();
    renderer->setClearColor(Color4F::BLACK);
    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(frame.at(0, 0)[2], 255);
    // Starts at the opposite of the expected value, so a query that wrote nothing would be
    // noticed.
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    // The mirror has to agree with GL, or a later bind() could leave out a call that is needed.
    EXPECT_FALSE(RenderState::StateBlock::_defaultState->isDepthWriteEnabled());
}
