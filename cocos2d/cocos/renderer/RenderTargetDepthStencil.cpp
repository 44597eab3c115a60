/*
 * Allocates a GL render buffer with 24 bits of depth and 8 of stencil, and deletes it when the
 * target is destroyed.
 */
#include "renderer/RenderTargetDepthStencil.h"

#include <GLES2/gl2ext.h>

#include <new>

NS_CC_BEGIN

namespace experimental {

RenderTargetDepthStencil* RenderTargetDepthStencil::create(unsigned int width, unsigned int height) {
    auto* target = new (std::nothrow) RenderTargetDepthStencil();
    if (!target) return nullptr;
    glGenRenderbuffers(1, &target->_depthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target->_depthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    // The storage call acts on the bound render buffer. None is left bound here, so a binding the
    // caller had made before is gone.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    target->autorelease();
    return target;
}

RenderTargetDepthStencil::~RenderTargetDepthStencil() {
    if (_depthStencilBuffer) glDeleteRenderbuffers(1, &_depthStencilBuffer);
}

}  // namespace experimental

NS_CC_END
