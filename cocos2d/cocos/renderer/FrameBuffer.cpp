/*
 * Wraps GL frame buffers, either the view's own as the shared default or one created on first use
 * with attached targets. Attaching only records the target and marks the binding dirty; applyFBO
 * does the GL work and restoreFBO returns to the earlier binding. Objects enter themselves in a
 * static set, which clearAllFBOs walks.
 */
#include "renderer/FrameBuffer.h"

#include <new>

#include "renderer/RenderTargetBase.h"
#include "renderer/RenderTargetDepthStencil.h"

NS_CC_BEGIN

namespace experimental {

FrameBuffer* FrameBuffer::_defaultFBO = nullptr;
std::set<FrameBuffer*, std::less<FrameBuffer*>> FrameBuffer::_frameBuffers;

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* glView) {
    if (_defaultFBO) return _defaultFBO;
    auto* result = new (std::nothrow) FrameBuffer();
    if (result && result->initWithGLView(glView)) {
        // Autoreleased, so whoever keeps it must retain it. The destructor resets _defaultFBO, and
        // the next call then makes a new one.
        result->autorelease();
        result->_isDefault = true;
    } else {
        CC_SAFE_DELETE(result);
    }
    _defaultFBO = result;
    return result;
}

void FrameBuffer::clearAllFBOs() {
    for (FrameBuffer* fbo : _frameBuffers) fbo->clearFBO();
}

FrameBuffer::FrameBuffer() {
    _frameBuffers.insert(this);
}

FrameBuffer::~FrameBuffer() {
    CC_SAFE_RELEASE_NULL(_rt);
    CC_SAFE_RELEASE_NULL(_rtDepthStencil);
    // The default object only wraps the GL view's frame buffer; the view owns it and deletes it.
    if (_fbo && !_isDefault) glDeleteFramebuffers(1, &_fbo);
    _fbo = 0;
    _frameBuffers.erase(this);
    if (_defaultFBO == this) _defaultFBO = nullptr;
}

bool FrameBuffer::initWithGLView(GLView* view) {
    if (!view) return false;
    GLint fbo = 0;
    // Adopts whatever is bound at this moment, so the view's frame buffer must be bound on the
    // first call.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    _fbo = static_cast<GLuint>(fbo);
    return true;
}

void FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget) {
    // The default object takes no targets, as its attachments belong to the view.
    if (_isDefault || renderTarget == _rt) return;
    CC_SAFE_RETAIN(renderTarget);
    CC_SAFE_RELEASE(_rt);
    _rt = renderTarget;
    _fboBindingDirty = true;
}

void FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget) {
    if (_isDefault || renderTarget == _rtDepthStencil) return;
    CC_SAFE_RETAIN(renderTarget);
    CC_SAFE_RELEASE(_rtDepthStencil);
    _rtDepthStencil = renderTarget;
    _fboBindingDirty = true;
}

void FrameBuffer::applyFBO() {
    // Holds a single earlier binding: a second applyFBO before restoreFBO would overwrite it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_previousFBO);
    // A frame buffer object of our own needs a GL name before anything can be attached.
    if (!_isDefault && _fbo == 0) glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (_fboBindingDirty && !_isDefault) {
        if (_rt && _rt->getType() == RenderTargetBase::Type::Texture2D) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _rt->getTextureName(),
                                   0);
        } else {
            // Without a colour target this attaches renderbuffer 0, which detaches the old one.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      _rt ? _rt->getBuffer() : 0);
        }
        const GLuint depthStencil = _rtDepthStencil ? _rtDepthStencil->getBuffer() : 0;
        // One buffer serves both depth and stencil, attached at each point separately.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        _fboBindingDirty = false;
    }
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::restoreFBO() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_previousFBO));
}

void FrameBuffer::clearFBO() {
    // Binds first, since glClear acts on the bound frame buffer.
    applyFBO();
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

}  // namespace experimental

NS_CC_END
