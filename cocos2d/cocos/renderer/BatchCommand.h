#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "renderer/RenderCommand.h"

NS_CC_BEGIN

class GLProgram;
class TextureAtlas;

// Draws every quad of a texture atlas in one call with the node's program, blend function and
// model-view transform (applied by the shader, not on the CPU).
class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    void init(float globalOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);

    void execute();

    GLuint getTextureID() const { return _textureID; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = {GL_ONE, GL_ZERO};
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

NS_CC_END
