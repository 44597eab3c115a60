/*
 * Draws lines and rectangles at once from client memory, without queueing or batching. The shader
 * and its uniform locations are looked up at the first drawing and shared through file-level
 * variables until free() drops them. A rectangle is four separate line draws.
 */
#include "2d/DrawingPrimitives.h"

#include <GLES2/gl2.h>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

namespace DrawPrimitives {

namespace {

GLProgram* s_shader = nullptr;
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
bool s_initialized = false;
// Lines are drawn in this colour.
const Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);

void lazy_init() {
    if (s_initialized) return;
    s_shader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    // s_initialized stays false here, so the next drawing tries the lookup again.
    if (!s_shader) return;
    s_shader->retain();
    s_colorLocation = s_shader->getUniformLocation("u_color");
    s_pointSizeLocation = s_shader->getUniformLocation("u_pointSize");
    s_initialized = true;
}

}  // namespace

void free() {
    // Pointer and flag are reset together; with the flag left set, lazy_init would return early
    // and drawLine would draw nothing from then on.
    CC_SAFE_RELEASE_NULL(s_shader);
    s_initialized = false;
}

void drawLine(const Vec2& origin, const Vec2& destination) {
    lazy_init();
    if (!s_shader) return;

    const Vec2 vertices[2] = {origin, destination};
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformLocationWith4fv(s_colorLocation, &s_color.r, 1);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // With buffer 0 bound, the pointer below is a client address. The local array suffices because
    // glDrawArrays reads it before returning.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_LINES, 0, 2);

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(2);
}

void drawRect(Vec2 origin, Vec2 destination) {
    drawLine(origin, Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), destination);
    drawLine(destination, Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), origin);
}

}  // namespace DrawPrimitives

void ccDrawRect(Vec2 origin, Vec2 destination) {
    DrawPrimitives::drawRect(origin, destination);
}

NS_CC_END
