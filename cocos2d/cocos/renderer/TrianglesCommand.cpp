/*
 * Prepares a triangle batch for the renderer by storing its geometry, reducing its material to one
 * comparable number and binding that material on request. init runs first and recomputes the id
 * only when a material input changed; useMaterial then applies what init stored.
 */
#include "renderer/TrianglesCommand.h"

#include <xxhash.h>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

NS_CC_BEGIN

TrianglesCommand::TrianglesCommand() {
    _type = Type::TRIANGLES_COMMAND;
}

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            BlendFunc blendType, const Triangles& triangles, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _triangles = triangles;
    // Drops a trailing partial triangle from the command's own copy: 8 indices become 6.
    if (_triangles.indexCount % 3 != 0) _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = mv;

    GLProgram* program = glProgramState ? glProgramState->getGLProgram() : nullptr;
    // The program is compared as well as its state, because the same state object may have come to
    // use another program.
    if (_textureID == textureID && _blendType.src == blendType.src && _blendType.dst == blendType.dst &&
        _glProgramState == glProgramState && _glProgram == program) {
        return;
    }
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
    _glProgram = program;
    generateMaterialID();
}

void TrianglesCommand::generateMaterialID() {
    // Per-command uniform values cannot be shared by a batch, so such commands are always drawn alone.
    if (_glProgramState && _glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        _skipBatching = true;
        return;
    }
    // Four 32-bit values leave no padding bytes to disturb the hash. The program is keyed rather
    // than its state, so different states without uniforms can share a batch.
    const uint32_t key[4] = {_glProgram ? static_cast<uint32_t>(_glProgram->getProgram()) : 0u,
                             static_cast<uint32_t>(_textureID), static_cast<uint32_t>(_blendType.src),
                             static_cast<uint32_t>(_blendType.dst)};
    _materialID = XXH32(key, sizeof(key), 0);
}

void TrianglesCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
}

NS_CC_END
