/*
 * Checks a quad atlas at two levels: the list of quads it keeps in memory and what it draws from
 * that list. The fixture builds a white 2 x 2 texture and an atlas of capacity 8 for each test,
 * and many expected numbers below depend on that 8. The editing tests put a marker into the x
 * coordinate of a quad and read the markers back in order, so a shifted, lost or overwritten quad
 * shows up as a changed list. The drawing tests count GL calls or read pixels from the frame, and
 * they need identity matrices and a program in use before the atlas draws.
 */
#include "renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "RendererFixture.h"
#include "base/Director.h"
#include "renderer/BatchCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

USING_NS_CC;

namespace {

// A quad in clip space (the tests draw with identity matrices) whose position x marks it.
V3F_C4B_T2F_Quad makeQuad(float left, float bottom, float right, float top, Color4B color = Color4B::WHITE) {
    // Texture coordinate v runs downwards: the top corners get 0 and the bottom corners 1, while y
    // grows upwards.
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(left, top, 0), color, Tex2F(0, 0)};
    quad.bl = {Vec3(left, bottom, 0), color, Tex2F(0, 1)};
    quad.tr = {Vec3(right, top, 0), color, Tex2F(1, 0)};
    quad.br = {Vec3(right, bottom, 0), color, Tex2F(1, 1)};
    return quad;
}

// Left equals right and bottom equals top, so the quad has no area. It only carries its mark,
// which marks() reads back from the top left corner.
V3F_C4B_T2F_Quad marked(float mark) {
    return makeQuad(mark, 0, mark, 0);
}

}  // namespace

class TextureAtlasTest : public RendererFixture {
protected:
    // With both matrices set to identity, vertex positions are clip-space positions, which
    // makeQuad relies on. The texture has to exist before the atlas that is initialised with it.
    void SetUp() override {
        RendererFixture::SetUp();
        Director::getInstance()->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        Director::getInstance()->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        _texture = new Texture2D();
        // 2 x 2 pixels of 4 bytes make 16 bytes. White leaves the vertex colour unchanged when the
        // shader multiplies the two, so pixel tests can expect pure red or blue.
        const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        ASSERT_TRUE(_texture->initWithData(white, 16, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
        _atlas = new TextureAtlas();
        ASSERT_TRUE(_atlas->initWithTexture(_texture, 8));
    }

    void TearDown() override {
        // The macro skips null pointers, so this also works when a failed assertion ended SetUp
        // before the atlas was made. The atlas goes before the texture it uses, and both before
        // the base fixture ends.
        CC_SAFE_RELEASE_NULL(_atlas);
        CC_SAFE_RELEASE_NULL(_texture);
        RendererFixture::TearDown();
    }

    // Inserting at the index equal to the total is the largest insert position allowed, and it
    // moves no other quad.
    void append(float mark) {
        V3F_C4B_T2F_Quad quad = marked(mark);
        _atlas->insertQuad(&quad, _atlas->getTotalQuads());
    }

    // Reads only the quads in use, from 0 up to the total; slots between total and capacity do not
    // appear in the list.
    std::vector<float> marks() {
        std::vector<float> out;
        for (ssize_t i = 0; i < _atlas->getTotalQuads(); ++i)
            out.push_back(_atlas->getQuads()[i].tl.vertices.x);
        return out;
    }

    // The shared renderer, whose draw statistics count the atlas's direct draws.
    // BatchCommandDrawsTheChosenQuads makes a separate one of its own.
    static Renderer* renderer() { return Director::getInstance()->getRenderer(); }

    Texture2D* _texture = nullptr;
    TextureAtlas* _atlas = nullptr;
};

TEST_F(TextureAtlasTest, EditsMoveQuadsAndTotals) {
    append(1);
    append(2);
    V3F_C4B_T2F_Quad quad = marked(5);
    // Updating beyond the total extends it: with 2 quads in use, index 5 makes the total 6, and
    // the skipped slots 2 to 4 must read as zero.
    _atlas->updateQuad(&quad, 5);
    EXPECT_EQ(_atlas->getTotalQuads(), 6);
    EXPECT_EQ(marks(), (std::vector<float>{1, 2, 0, 0, 0, 5}));

    quad = marked(9);
    // Inserting at the front moves the six existing quads up by one, so the 5 goes from index 5 to
    // index 6.
    _atlas->insertQuad(&quad, 0);
    EXPECT_EQ(marks(), (std::vector<float>{9, 1, 2, 0, 0, 0, 5}));

    // Removing the last quad has nothing to move down, while removing index 0 just after it moves
    // the five that remain.
    _atlas->removeQuadAtIndex(6);
    EXPECT_EQ(marks(), (std::vector<float>{9, 1, 2, 0, 0, 0}));
    _atlas->removeQuadAtIndex(0);
    EXPECT_EQ(marks(), (std::vector<float>{1, 2, 0, 0, 0}));

    // Shrinking below the total cuts the total as well: 5 quads become 3, and the first three keep
    // their values.
    EXPECT_TRUE(_atlas->resizeCapacity(3));
    EXPECT_EQ(_atlas->getCapacity(), 3);
    EXPECT_EQ(marks(), (std::vector<float>{1, 2, 0}));

    EXPECT_TRUE(_atlas->resizeCapacity(10));
    // The total grows from 3 to 5 without any quad being supplied, so the two slots gained must
    // read as zero.
    _atlas->increaseTotalQuadsWith(2);
    EXPECT_EQ(marks(), (std::vector<float>{1, 2, 0, 0, 0}));
    _atlas->removeAllQuads();
    EXPECT_EQ(_atlas->getTotalQuads(), 0);
}

struct OutOfRange {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(TextureAtlas*, V3F_C4B_T2F_Quad*)> call;
};

// Deriving from the atlas fixture gives each case a fresh atlas, so one case cannot affect the
// next.
class TextureAtlasRangeTest : public TextureAtlasTest, public ::testing::WithParamInterface<OutOfRange> {};

// Three quads in use of a capacity of eight: each call reaches outside and must change nothing.
TEST_P(TextureAtlasRangeTest, IsRefusedAndChangesNothing) {
    for (float mark : {1.0f, 2.0f, 3.0f}) append(mark);
    V3F_C4B_T2F_Quad quad = marked(7);
    // Refused draws leave no trace in marks() or the capacity; the count of draw calls is what
    // exposes them.
    GLCallCounter calls;
    GetParam().call(_atlas, &quad);
    EXPECT_EQ(marks(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(_atlas->getCapacity(), 8);
    EXPECT_EQ(calls["glDrawElements"], 0);
}

// With total 3 and capacity 8, most cases sit just past a limit. Update may go up to index 7, so 8
// is refused; insert may go up to 3, so 4 is refused. Increasing by 6 would give 9, and by -4
// would give -1. Drawing 1 quad from index 3 would end at 4, past the total.
const OutOfRange kOutOfRange[] = {
    {"update_at_capacity", [](TextureAtlas* a, V3F_C4B_T2F_Quad* q) { a->updateQuad(q, 8); }},
    {"update_negative", [](TextureAtlas* a, V3F_C4B_T2F_Quad* q) { a->updateQuad(q, -1); }},
    {"insert_past_total", [](TextureAtlas* a, V3F_C4B_T2F_Quad* q) { a->insertQuad(q, 4); }},
    {"insert_negative", [](TextureAtlas* a, V3F_C4B_T2F_Quad* q) { a->insertQuad(q, -1); }},
    {"remove_at_total", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { a->removeQuadAtIndex(3); }},
    {"remove_negative", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { a->removeQuadAtIndex(-1); }},
    {"increase_past_capacity", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { a->increaseTotalQuadsWith(6); }},
    {"increase_below_zero", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { a->increaseTotalQuadsWith(-4); }},
    {"resize_negative", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { EXPECT_FALSE(a->resizeCapacity(-1)); }},
    {"draw_past_total", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { a->drawNumberOfQuads(4, 0); }},
    {"draw_from_past_total", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { a->drawNumberOfQuads(1, 3); }},
    {"draw_negative_start", [](TextureAtlas* a, V3F_C4B_T2F_Quad*) { a->drawNumberOfQuads(1, -1); }},
};

INSTANTIATE_TEST_SUITE_P(Calls, TextureAtlasRangeTest, ::testing::ValuesIn(kOutOfRange),
                         [](const ::testing::TestParamInfo<OutOfRange>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TextureAtlasTest, InsertIntoAFullAtlasIsRefused) {
    for (int i = 0; i < 8; ++i) append(static_cast<float>(i));
    V3F_C4B_T2F_Quad quad = marked(42);
    // Index 0 is a valid position, so only the lack of room can cause the refusal. The first mark
    // staying 0 shows that nothing was shifted or overwritten with 42.
    _atlas->insertQuad(&quad, 0);
    EXPECT_EQ(_atlas->getTotalQuads(), 8);
    EXPECT_EQ(_atlas->getQuads()[0].tl.vertices.x, 0.0f);
}

TEST_F(TextureAtlasTest, DrawingNothingMakesNoGLCall) {
    GLCallCounter calls;
    _atlas->drawQuads();
    EXPECT_EQ(calls.total(), 0);
    // Appending and then removing leaves an atlas that was changed but is empty; the change alone
    // must not cause an upload.
    append(1);
    _atlas->removeAllQuads();
    _atlas->drawQuads();
    EXPECT_EQ(calls.total(), 0);
}

TEST_F(TextureAtlasTest, UnchangedQuadsAreUploadedOnce) {
    append(0);
    append(0);
    // The atlas draws with whatever program is in use, so one is bound before the counters start.
    GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)->use();
    renderer()->clearDrawStats();
    {
        GLCallCounter calls;
        _atlas->drawQuads();
        EXPECT_EQ(calls["glDrawElements"], 1);
        // Either upload function is accepted, but only one call in total. The second draw, with no
        // edit in between, must make none.
        EXPECT_EQ(calls["glBufferData"] + calls["glBufferSubData"], 1);
    }
    {
        GLCallCounter calls;
        _atlas->drawQuads();
        EXPECT_EQ(calls["glDrawElements"], 1);
        EXPECT_EQ(calls["glBufferData"] + calls["glBufferSubData"], 0);
    }
    EXPECT_EQ(renderer()->getDrawnBatches(), 2);
    // Vertices are counted by index: 2 draws x 2 quads x 6 indices = 24, not the 4 stored corners
    // per quad.
    EXPECT_EQ(renderer()->getDrawnVertices(), 24);
}

TEST_F(TextureAtlasTest, BatchCommandDrawsTheChosenQuads) {
    V3F_C4B_T2F_Quad left = makeQuad(-1, -1, 0, 1, Color4B::RED);
    V3F_C4B_T2F_Quad right = makeQuad(0, -1, 1, 1, Color4B::BLUE);
    _atlas->insertQuad(&left, 0);
    _atlas->insertQuad(&right, 1);

    Renderer renderer;
    renderer.initGLView();
    // The renderer's queue holds a pointer to the command, so the command must live until render()
    // has run.
    BatchCommand command;
    command.init(0,
                 GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR),
                 BlendFunc::DISABLE, _atlas, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getTextureID(), _texture->getName());
    renderer.addCommand(&command);
    renderer.render();

    // The frame's middle is at x = 240, so x = 100 lies in the red left quad and x = 380 in the
    // blue right one.
    const cctest::RgbaImage frame = readFrame();
    const uint8_t* l = frame.at(100, 160);
    const uint8_t* r = frame.at(380, 160);
    EXPECT_EQ(l[0], 255);
    EXPECT_EQ(l[2], 0);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 255);

    // Drawing only the second quad leaves the left half as cleared.
    glClear(GL_COLOR_BUFFER_BIT);
    // The arguments are count, then start: one quad from index 1, the blue one. Alpha 0 on the
    // left then tells the cleared background from the opaque red drawn before.
    _atlas->drawNumberOfQuads(1, 1);
    const cctest::RgbaImage second = readFrame();
    EXPECT_EQ(second.at(100, 160)[3], 0);
    EXPECT_EQ(second.at(380, 160)[2], 255);
}

TEST_F(TextureAtlasTest, ZeroCapacityAtlasGrowsOnResize) {
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(_texture, 0));
    EXPECT_EQ(atlas->getCapacity(), 0);
    EXPECT_TRUE(atlas->resizeCapacity(4));
    V3F_C4B_T2F_Quad quad = marked(3);
    // Index 3 is the last slot of the new capacity, so the write reaches the end of the grown
    // storage and lifts the total from 0 to 4.
    atlas->updateQuad(&quad, 3);
    EXPECT_EQ(atlas->getTotalQuads(), 4);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 4>");
    atlas->release();
}

// Vertex numbers are 16-bit: 16,384 quads (vertices 0..65,535) is the most an atlas can draw, and the
// last of them still draws where it is. A larger capacity is refused at init and on resize.
TEST_F(TextureAtlasTest, CapacityBeyondSixteenBitVertexNumbersIsRefused) {
    auto* atlas = new TextureAtlas();
    ::testing::internal::CaptureStdout();
    // The refusal must also print a message, hence the captured output. The same object is then
    // initialised at the exact limit, so a refused init must leave it usable.
    EXPECT_FALSE(atlas->initWithTexture(_texture, TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(atlas->initWithTexture(_texture, TextureAtlas::MAX_CAPACITY));
    EXPECT_EQ(TextureAtlas::MAX_CAPACITY, 16384);
    V3F_C4B_T2F_Quad right = makeQuad(0, -1, 1, 1, Color4B::BLUE);
    // Fills only the last slot, index 16,383, whose corners are vertices 65,532 to 65,535. The
    // total becomes 16,384, which lets the draw below start there.
    atlas->updateQuad(&right, TextureAtlas::MAX_CAPACITY - 1);
    // The atlas draws with the program in use: its matrices are set here, not left by an earlier test.
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    atlas->drawNumberOfQuads(1, TextureAtlas::MAX_CAPACITY - 1);
    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(frame.at(380, 160)[2], 255);
    EXPECT_EQ(frame.at(100, 160)[3], 0);
    atlas->release();

    // One quad in use lets the end of the test show that a refused resize keeps both contents and
    // capacity.
    append(5);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(_atlas->resizeCapacity(TextureAtlas::MAX_CAPACITY + 1));
    EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(_atlas->getCapacity(), 8);
    EXPECT_EQ(marks(), std::vector<float>{5});
}
