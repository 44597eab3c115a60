#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Process-wide mirror of the GL bindings the engine changes most often. Every engine drawing path binds
// programs, textures, blend factors, attribute arrays and vertex array objects through it, so redundant
// calls never reach the driver.
namespace GL {

// One bit per predefined vertex attribute location.
enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 6,
    VERTEX_ATTRIB_FLAG_BLEND_WEIGHT = 1 << 7,
    VERTEX_ATTRIB_FLAG_BLEND_INDEX = 1 << 8,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Forgets every cached binding so the next call of each kind reaches GL; used when the context may have
// changed behind the cache's back.
void invalidateStateCache();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

// GL_ONE/GL_ZERO means "no blending": blending is switched off instead of setting those factors.
void blendFunc(GLenum sfactor, GLenum dfactor);

// Selects the texture unit (GL_TEXTURE0 + n) that later direct texture calls act on.
void activeTexture(GLenum texture);
void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType);
void deleteTexture(GLuint textureId);

void bindVAO(GLuint vaoId);
void enableVertexAttribs(uint32_t flags);

void setProjectionMatrixDirty();

}  // namespace GL

NS_CC_END
