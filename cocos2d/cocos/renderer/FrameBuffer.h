/*
 * Ties a GL frame buffer handle to its attached targets and to the values it is cleared with. The
 * clear setters just store their value and make no GL call. A static set of frame buffer pointers
 * is exposed read-only.
 */
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <set>

#include "base/Ref.h"
#include "base/Types.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class GLView;

namespace experimental {

class RenderTargetBase;
class RenderTargetDepthStencil;

// A GL frame buffer object with its own clear values. The default one wraps the frame buffer the GL view
// had bound when the director received it.
class FrameBuffer : public Ref {
public:
    static FrameBuffer* getOrCreateDefaultFBO(GLView* glView);
    static void clearAllFBOs();

    FrameBuffer();
    ~FrameBuffer() override;

    void applyFBO();
    void restoreFBO();
    void clearFBO();

    void attachRenderTarget(RenderTargetBase* renderTarget);
    void attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget);

    void setClearColor(const Color4F& color) { _clearColor = color; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    const Color4F& getClearColor() const { return _clearColor; }
    float getClearDepth() const { return _clearDepth; }
    int8_t getClearStencil() const { return _clearStencil; }

    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    RenderTargetBase* getRenderTarget() const { return _rt; }
    RenderTargetDepthStencil* getDepthStencilTarget() const { return _rtDepthStencil; }

    // Returns the live set by reference, not a copy, so later insertions and removals show
    // through, and removing an element invalidates iterators to it.
    static const std::set<FrameBuffer*, std::less<FrameBuffer*>>& getAllFrameBuffers() {
        return _frameBuffers;
    }

protected:
    bool initWithGLView(GLView* view);

    GLuint _fbo = 0;
    GLint _previousFBO = 0;
    bool _fboBindingDirty = true;
    // Until a setter runs, the clear values are opaque black, depth 1.0 (the far end of GL's 0 to
    // 1 range) and stencil 0.
    Color4F _clearColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    bool _isDefault = false;
    // Both attachment pointers start as null, and the getters return them without a check.
    RenderTargetBase* _rt = nullptr;
    RenderTargetDepthStencil* _rtDepthStencil = nullptr;

    static FrameBuffer* _defaultFBO;
    static std::set<FrameBuffer*, std::less<FrameBuffer*>> _frameBuffers;
};

}  // namespace experimental

NS_CC_END
