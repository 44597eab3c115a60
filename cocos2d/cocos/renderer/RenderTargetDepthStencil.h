#pragma once

#include "renderer/RenderTargetBase.h"

NS_CC_BEGIN

namespace experimental {

// A packed depth-stencil render buffer, attached to both the depth and the stencil attachment points.
class RenderTargetDepthStencil : public RenderTargetBase {
public:
    static RenderTargetDepthStencil* create(unsigned int width, unsigned int height);

    ~RenderTargetDepthStencil() override;

    GLuint getBuffer() const override { return _depthStencilBuffer; }

protected:
    RenderTargetDepthStencil() : RenderTargetBase(Type::RenderBuffer) {}

    GLuint _depthStencilBuffer = 0;
};

}  // namespace experimental

NS_CC_END
