#pragma once

#include <GLES2/gl2.h>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The GL stencil work of one clipping node. Each nesting level owns one bit of the stencil buffer:
// the outermost clipping node bit 0, the one inside its content bit 1, and so on. The three steps
// run at render time, in queue order, so the process-wide layer counter follows the nesting.
class StencilStateManager {
public:
    StencilStateManager();

    float getAlphaThreshold() const { return _alphaThreshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    // Saves the stencil state, clears this layer's bit and prepares the stencil node to write it.
    void onBeforeVisit();
    // Limits the content to the pixels whose bits of this layer and every enclosing one are set.
    void onAfterDrawStencil();
    // Puts the saved stencil state back.
    void onAfterVisit();

    // The layer of the clipping node running now; -1 outside every clipping node.
    static int getLayer() { return s_layer; }

protected:
    void drawFullScreenQuadClearStencil();

    float _alphaThreshold = 1.0f;
    bool _inverted = false;
    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLint _mask_layer_le = 0;

private:
    static int s_layer;

    CC_DISALLOW_COPY_AND_ASSIGN(StencilStateManager);
};

NS_CC_END
