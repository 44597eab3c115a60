#pragma once

#include "renderer/RenderTargetBase.h"

NS_CC_BEGIN

namespace experimental {

// A texture used as the colour target of a frame buffer object.
class RenderTarget : public RenderTargetBase {
public:
    // The texture stays owned by its creator and must outlive the target.
    static RenderTarget* create(GLuint textureName);

    GLuint getTextureName() const override { return _textureName; }

protected:
    RenderTarget() : RenderTargetBase(Type::Texture2D) {}

    GLuint _textureName = 0;
};

}  // namespace experimental

NS_CC_END
