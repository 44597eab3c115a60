/*
 * Exercises frame buffer objects and the vertex, index and primitive classes on a real GL context,
 * mostly by counting GL calls and reading state or pixels back. The frame buffer tests separate
 * the default object, which stands for the view's own framebuffer, from one that attaches its own
 * targets. The default object is shared between calls, so the fixture holds a reference and gives
 * it up at the end of each test.
 */
#include "renderer/FrameBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "GLCallCounter.h"
#include "RendererFixture.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/RenderTargetDepthStencil.h"
#include "renderer/RenderTargetRenderBuffer.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

USING_NS_CC;
using experimental::FrameBuffer;

namespace {
// The frame buffer code only checks whether a view was given.
GLView* someView() {
    // Static, so each call hands out the same non-null address. There is no view behind it, and
    // calling a method through it would be undefined.
    static int view;
    return reinterpret_cast<GLView*>(&view);
}
}  // namespace

class FrameBufferTest : public RendererFixture {
protected:
    void TearDown() override {
        // Released while the fixture is still up, before the base class tears down. Null is fine,
        // both for tests that never adopted the object and for the one that released it itself.
        CC_SAFE_RELEASE_NULL(_default);
        RendererFixture::TearDown();
    }

    FrameBuffer* adoptDefault() {
        _default = FrameBuffer::getOrCreateDefaultFBO(someView());
        // The extra reference keeps the object alive when the autorelease pool is cleared. The
        // macro skips null, so a failed creation reaches the caller's assertion.
        CC_SAFE_RETAIN(_default);
        return _default;
    }

    FrameBuffer* _default = nullptr;
};

TEST_F(FrameBufferTest, DefaultObjectNeedsAViewAndIsMadeOnce) {
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    FrameBuffer* fbo = adoptDefault();
    ASSERT_NE(fbo, nullptr);
    EXPECT_TRUE(fbo->isDefaultFBO());
    EXPECT_EQ(fbo->getFBO(), gl().getDefaultFramebuffer());
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(someView()), fbo);
}

TEST_F(FrameBufferTest, ClearAllClearsTheViewAndRestoresTheBinding) {
    FrameBuffer* fbo = adoptDefault();
    ASSERT_EQ(FrameBuffer::getAllFrameBuffers().size(), 1u);
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    // Binds a framebuffer unknown to the class, so the check below can tell a restored binding
    // from one that was simply left at the view.
    glBindFramebuffer(GL_FRAMEBUFFER, other);

    GLCallCounter calls;
    FrameBuffer::clearAllFBOs();
    // The view's framebuffer brings its own storage, so clearing it must attach nothing.
    EXPECT_EQ(calls["glFramebufferRenderbuffer"] + calls["glFramebufferTexture2D"], 0);

    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    // Back to the view before the pixels are read, since the other framebuffer has no attachments
    // to read from.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo->getFBO());
    glDeleteFramebuffers(1, &other);

    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(std::vector<int>(frame.at(5, 5), frame.at(5, 5) + 4), (std::vector<int>{0, 0, 0, 255}));
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
}

TEST_F(FrameBufferTest, OwnTargetsAreAttachedOnceAndCleared) {
    auto* fbo = new FrameBuffer();
    fbo->attachRenderTarget(experimental::RenderTargetRenderBuffer::create(8, 8));
    fbo->attachDepthStencilTarget(experimental::RenderTargetDepthStencil::create(8, 8));
    fbo->setClearColor(Color4F(0, 1, 0, 1));

    GLCallCounter calls;
    fbo->applyFBO();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    fbo->restoreFBO();
    // One call for the colour buffer, and one each for depth and stencil.
    EXPECT_EQ(calls["glFramebufferRenderbuffer"], 3);

    fbo->clearFBO();
    // Still three: clearing applies the object again but must not repeat the attachments.
    EXPECT_EQ(calls["glFramebufferRenderbuffer"], 3);
    fbo->applyFBO();
    uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    fbo->restoreFBO();
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[0], 0);
    // Drops the reference that new gave, after which the object must also be gone from the list of
    // all frame buffers.
    fbo->release();
    EXPECT_TRUE(FrameBuffer::getAllFrameBuffers().empty());
}

TEST_F(FrameBufferTest, DefaultObjectLeavesTheViewFramebufferAlive) {
    FrameBuffer* fbo = adoptDefault();
    const GLuint name = fbo->getFBO();
    CC_SAFE_RELEASE_NULL(_default);
    // The object dies once both the test's reference and the pool's are gone. The framebuffer name
    // belongs to the view and must outlive it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(glIsFramebuffer(name));
    // Without a view nothing new is made, so getting the old pointer back would mean the shared
    // default still refers to the destroyed object.
    EXPECT_NE(FrameBuffer::getOrCreateDefaultFBO(nullptr), fbo);
}

class VertexDataTest : public RendererFixture {};

TEST_F(VertexDataTest, StreamsOfOneBufferBindItOnce) {
    VertexBuffer* buffer = VertexBuffer::create(sizeof(V3F_C4B_T2F), 3);
    ASSERT_NE(buffer, nullptr);
    VertexData* data = VertexData::create();
    VertexStreamAttribute position;
    position.semantic = 0;
    position.size = 3;
    position.type = GL_FLOAT;
    VertexStreamAttribute color;
    color.semantic = 1;
    color.size = 4;
    color.type = GL_UNSIGNED_BYTE;
    color.normalize = true;
    // The colour follows three floats, 3 x 4 = 12 bytes. With 4 bytes of colour and 8 of texture
    // coordinates a vertex takes 24, the stride expected below even though no stream uses the last
    // 8.
    color.offset = 12;
    data->setStream(buffer, position);
    data->setStream(buffer, color);

    GLCallCounter calls;
    data->use();
    EXPECT_EQ(calls["glBindBuffer"], 1);
    EXPECT_EQ(calls["glEnableVertexAttribArray"], 2);
    GLint stride = 0;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    EXPECT_EQ(stride, 24);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TEST_F(VertexDataTest, IndexedPrimitiveDrawsAndUnbinds) {
    VertexBuffer* vertices = VertexBuffer::create(sizeof(GLfloat) * 2, 3);
    const GLfloat positions[] = {-1, -1, 3, -1, -1, 3};
    ASSERT_TRUE(vertices->updateVertices(positions, 3, 0));
    IndexBuffer* indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 3);
    const GLushort order[] = {0, 1, 2};
    ASSERT_TRUE(indices->updateIndices(order, 3, 0));
    // Three indices starting at position 1 would need room for four, and the buffer holds three,
    // so the update must be refused.
    EXPECT_FALSE(indices->updateIndices(order, 3, 1));
    VertexData* data = VertexData::create();
    VertexStreamAttribute position;
    position.size = 2;
    data->setStream(vertices, position);
    Primitive* primitive = Primitive::create(data, indices, GL_TRIANGLES);
    primitive->setCount(3);

    GLCallCounter calls;
    primitive->draw();
    EXPECT_EQ(calls["glDrawElements"], 1);
    // Starts at -1 so that a query that wrote nothing could not pass for the expected 0.
    GLint bound = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}
