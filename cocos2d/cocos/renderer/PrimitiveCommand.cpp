/*
 * Carries a primitive and its drawing state to the renderer, which calls execute while it walks
 * its queues. init only stores values; execute binds the texture, blend function and program,
 * draws, and then adds to the renderer's statistics.
 */
#include "renderer/PrimitiveCommand.h"

#include "base/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

PrimitiveCommand::PrimitiveCommand() {
    // The renderer casts commands by this tag, so it must match the class.
    _type = Type::PRIMITIVE_COMMAND;
}

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            BlendFunc blendType, Primitive* primitive, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _textureID = textureID;
    _glProgramState = glProgramState;
    _blendType = blendType;
    _primitive = primitive;
    _mv = mv;
}

void PrimitiveCommand::execute() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
    _primitive->draw();

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_primitive->getCount());
}

NS_CC_END
