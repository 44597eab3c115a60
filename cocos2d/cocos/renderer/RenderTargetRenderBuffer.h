#pragma once

#include "renderer/RenderTargetBase.h"

NS_CC_BEGIN

namespace experimental {

// An RGBA render buffer used as the colour target of a frame buffer object.
class RenderTargetRenderBuffer : public RenderTargetBase {
public:
    static RenderTargetRenderBuffer* create(unsigned int width, unsigned int height);

    ~RenderTargetRenderBuffer() override;

    GLuint getBuffer() const override { return _colorBuffer; }

protected:
    RenderTargetRenderBuffer() : RenderTargetBase(Type::RenderBuffer) {}

    GLuint _colorBuffer = 0;
};

}  // namespace experimental

NS_CC_END
