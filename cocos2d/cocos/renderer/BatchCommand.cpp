/*
 * Stores in init what a batch of quads needs and makes the GL calls in execute. The program and
 * the atlas are held as plain pointers without a retain, so both must still exist when execute
 * runs.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

NS_CC_BEGIN

BatchCommand::BatchCommand() {
    _type = Type::BATCH_COMMAND;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform, uint32_t flags) {
    RenderCommand::init(globalOrder, modelViewTransform, flags);
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // Read once here; a texture given to the atlas afterwards is not picked up until the next
    // init.
    _textureID = texture ? texture->getName() : 0;
    _shader = shader;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::execute() {
    if (!_shader || !_textureAtlas) return;
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

NS_CC_END
