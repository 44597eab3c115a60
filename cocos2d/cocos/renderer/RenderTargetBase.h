#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace experimental {

// Something a frame buffer object draws into: a texture or a render buffer.
class RenderTargetBase : public Ref {
public:
    enum class Type {
        RenderBuffer = 0,
        Texture2D = 1,
    };

    Type getType() const { return _type; }
    // GL name of the texture of a texture target; 0 for the others.
    virtual GLuint getTextureName() const { return 0; }
    virtual GLuint getBuffer() const { return 0; }

protected:
    explicit RenderTargetBase(Type type) : _type(type) {}

    Type _type;
};

}  // namespace experimental

NS_CC_END
