/*
 * Clips drawing to a shape by giving each nesting level one stencil bit. onBeforeVisit enters a
 * layer, saves the GL state, and resets and arms that layer's bit; the shape is then drawn,
 * onAfterDrawStencil switches to testing, the content is drawn, and onAfterVisit restores the
 * state and leaves the layer. The calls must come in that order and nest like brackets, because
 * the layer counter is shared by all instances while the saved state sits in each one.
 */
#include "2d/StencilStateManager.h"

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

int StencilStateManager::s_layer = -1;

namespace {

// Keeps the renderer's cached depth-write flag in step with direct glDepthMask calls; a stale flag
// could make later state changes skip a needed call.
void recordDepthWrite(bool enabled) {
    if (RenderState::StateBlock::_defaultState) RenderState::StateBlock::_defaultState->_depthWriteEnabled = enabled;
}

GLenum getEnum(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

// A layer past the bits of a signed mask has no bit of its own: it writes nothing, and its content
// is clipped by the enclosing layers only. (GL clamps the reference to the buffer's bits, so layers
// past the buffer's own depth behave the same way.)
constexpr int kMaxLayer = 30;

GLint layerMask(int layer) { return layer >= 0 && layer <= kMaxLayer ? (1 << layer) : 0; }

// Gives the bits of this layer and all layers below it: layer 2 gives 4 | 3 = 7.
GLint layerMaskLessOrEqual(int layer) {
    if (layer < 0) return 0;
    if (layer > kMaxLayer) return 0x7fffffff;
    const GLint mask = 1 << layer;
    return mask | (mask - 1);
}

}  // namespace

StencilStateManager::StencilStateManager() = default;

void StencilStateManager::onBeforeVisit() {
    ++s_layer;
    const GLint mask_layer = layerMask(s_layer);
    _mask_layer_le = layerMaskLessOrEqual(s_layer);

    // Read back from GL because an enclosing clipping node may have set it: inside layer 0's
    // content the saved test is GL_EQUAL with reference and mask 1.
    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    _currentStencilWriteMask = getEnum(GL_STENCIL_WRITEMASK);
    _currentStencilFunc = getEnum(GL_STENCIL_FUNC);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    _currentStencilValueMask = getEnum(GL_STENCIL_VALUE_MASK);
    _currentStencilFail = getEnum(GL_STENCIL_FAIL);
    _currentStencilPassDepthFail = getEnum(GL_STENCIL_PASS_DEPTH_FAIL);
    _currentStencilPassDepthPass = getEnum(GL_STENCIL_PASS_DEPTH_PASS);

    glEnable(GL_STENCIL_TEST);
    // Restricts writes to this layer's bit, so the clear below leaves the enclosing layers' bits
    // intact.
    glStencilMask(static_cast<GLuint>(mask_layer));

    glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    glDepthMask(GL_FALSE);
    recordDepthWrite(false);

    // Clear this layer's bit everywhere (set it, when inverted)...
    glStencilFunc(GL_NEVER, mask_layer, static_cast<GLuint>(mask_layer));
    // GL_NEVER fails every fragment, so just the first operation, the stencil-fail one, takes
    // effect and no colour is written.
    glStencilOp(!_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // ...then let the stencil node's pixels set it (clear it, when inverted) without drawing colour.
    glStencilFunc(GL_NEVER, mask_layer, static_cast<GLuint>(mask_layer));
    glStencilOp(!_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
}

void StencilStateManager::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // With both matrices at identity, the quad's corners at -1 and 1 are clip coordinates and
    // cover the whole viewport.
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

    static const GLfloat vertices[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (program) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        program->use();
        program->setUniformLocationWith4f(colorLocation, 1, 1, 1, 1);
        program->setUniformsForBuiltins();
        // The vertices are in client memory; with a buffer still bound, GL would read the pointer
        // as an offset into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        Renderer* renderer = director->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }

    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void StencilStateManager::onAfterDrawStencil() {
    // Depth writes were off for the stencil shape alone; the content gets the saved setting back.
    glDepthMask(_currentDepthWriteMask);
    recordDepthWrite(_currentDepthWriteMask != GL_FALSE);
    // At layer 1 the test is (stencil & 3) == 3, so a pixel missing either bit is rejected. The
    // operations keep the bits unchanged while content is drawn.
    glStencilFunc(GL_EQUAL, _mask_layer_le, static_cast<GLuint>(_mask_layer_le));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit() {
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    glStencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) glDisable(GL_STENCIL_TEST);
    // Matches the increment in onBeforeVisit; a missed call would shift every later node to a
    // higher bit.
    --s_layer;
}

NS_CC_END
