/*
 * Fills the viewport with one depth value by drawing a quad that passes the depth test
 * unconditionally. Creation stores the depth, retains a program state and lays out the corners;
 * drawBackground then narrows the GL write masks, draws, and opens them again. The depth test,
 * function and write mask are read beforehand and put back, while the colour and stencil masks are
 * simply set to writable. The base class releases the program state that init retained.
 */
#include "2d/CameraBackgroundBrush.h"

#include <GLES2/gl2.h>

#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

NS_CC_BEGIN

CameraBackgroundBrush::~CameraBackgroundBrush() {
    CC_SAFE_RELEASE(_glProgramState);
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
    auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (brush == nullptr) return nullptr;
    brush->_depth = depth;
    brush->init();
    brush->autorelease();
    return brush;
}

bool CameraBackgroundDepthBrush::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(program);
    CC_SAFE_RETAIN(_glProgramState);

    // Clip-space corners: the quad covers the viewport whatever the camera's matrices.
    _quad.tl.vertices = Vec3(-1, 1, 0);
    _quad.bl.vertices = Vec3(-1, -1, 0);
    _quad.tr.vertices = Vec3(1, 1, 0);
    _quad.br.vertices = Vec3(1, -1, 0);
    for (V3F_C4B_T2F* corner : {&_quad.tl, &_quad.bl, &_quad.tr, &_quad.br})
        corner->colors = Color4B(0, 0, 0, 1);
    _quad.tl.texCoords = Tex2F(0, 1);
    _quad.bl.texCoords = Tex2F(0, 0);
    _quad.tr.texCoords = Tex2F(1, 1);
    _quad.br.texCoords = Tex2F(1, 0);
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/) {
    // Leaves before GL state is touched, so there is nothing to restore.
    if (_glProgramState == nullptr) return;
    const GLboolean colorWrite = _clearColor ? GL_TRUE : GL_FALSE;
    glColorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    glStencilMask(0);

    const GLboolean depthTestWasOn = glIsEnabled(GL_DEPTH_TEST);
    // GL's own defaults, in case a query writes nothing.
    GLint oldDepthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    GLboolean oldDepthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);

    glDepthMask(GL_TRUE);
    // GL writes depth only while the depth test is enabled, so the test is switched on and
    // GL_ALWAYS lets each fragment through.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    // Set on each draw, because brushes using the same program may be given the same state object.
    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    // With no vertex array or buffer bound, the pointers below are read as client memory
    // addresses. The same holds for the indices once the element buffer is unbound.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    // The corners are interleaved, so the attributes start inside the top left one and step by a
    // whole corner.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          &_quad.tl.vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          &_quad.tl.colors);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          &_quad.tl.texCoords);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The corners lie in memory as top left, bottom left, top right, bottom right. Both triangles
    // run counter-clockwise, so face culling treats them alike.
    static const GLushort indices[] = {0, 1, 2, 3, 2, 1};
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);

    if (!depthTestWasOn) glDisable(GL_DEPTH_TEST);
    glDepthFunc(static_cast<GLenum>(oldDepthFunc));
    if (!oldDepthWrite) glDepthMask(GL_FALSE);
    // Twenty one-bits: more than any stencil buffer here has, so every stencil bit is writable again.
    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

NS_CC_END
