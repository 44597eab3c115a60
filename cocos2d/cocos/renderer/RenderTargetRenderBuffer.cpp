/*
 * Allocates a GL render buffer with 8 bits per RGBA channel and ties its lifetime to the target
 * object.
 */
#include "renderer/RenderTargetRenderBuffer.h"

#include <GLES2/gl2ext.h>

#include <new>

NS_CC_BEGIN

namespace experimental {

RenderTargetRenderBuffer* RenderTargetRenderBuffer::create(unsigned int width, unsigned int height) {
    auto* target = new (std::nothrow) RenderTargetRenderBuffer();
    if (!target) return nullptr;
    glGenRenderbuffers(1, &target->_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target->_colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    target->autorelease();
    return target;
}

RenderTargetRenderBuffer::~RenderTargetRenderBuffer() {
    // GL deletes names in the current context, so the last release has to happen while the
    // buffer's context is current.
    if (_colorBuffer) glDeleteRenderbuffers(1, &_colorBuffer);
}

}  // namespace experimental

NS_CC_END
