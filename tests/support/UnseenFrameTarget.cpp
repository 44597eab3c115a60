/*
 * Builds a frame buffer of one pixel out of two renderbuffers and binds it on request.
 * Construction, binding and destruction all make GL calls, so the context must be current for each
 * of them.
 */
#include "support/UnseenFrameTarget.h"

#include <GLES2/gl2ext.h>

namespace cctest {

UnseenFrameTarget::UnseenFrameTarget() {
    GLint previous = 0;
    // Remembered and bound again at the end, as the buffer in use need not be number 0.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &_framebuffer);
    glGenRenderbuffers(1, &_color);
    glGenRenderbuffers(1, &_depthStencil);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 1, 1);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
    // Depth and stencil as the screen has them, so that clipping nodes run their stencil passes alike.
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 1, 1);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    // The one packed buffer is attached twice, because OpenGL ES 2 has no combined depth and
    // stencil attachment point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    _ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The renderbuffer binding is reset, not restored.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

UnseenFrameTarget::~UnseenFrameTarget() {
    const GLuint renderbuffers[] = {_color, _depthStencil};
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &_framebuffer);
}

void UnseenFrameTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
}

}  // namespace cctest
