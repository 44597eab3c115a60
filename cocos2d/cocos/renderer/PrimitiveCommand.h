/*
 * Declares the render command that pairs a primitive with the texture, blending, program state and
 * matrix it is drawn with.
 */
#pragma once

#include <GLES2/gl2.h>

#include "base/Types.h"
#include "renderer/RenderCommand.h"

NS_CC_BEGIN

class GLProgramState;
class Primitive;

// Draws a Primitive with a program state, texture and blend function.
class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags);

    void execute() const;

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = {GL_ONE, GL_ZERO};
    // Neither the primitive nor the program state is retained here, so both must stay alive until
    // execute has run.
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

NS_CC_END
