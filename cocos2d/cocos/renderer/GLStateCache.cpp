/*
 * Remembers the last value sent to GL for each kind of binding and skips a call that would repeat
 * it. This works only while changes go through these functions; after a direct GL call the
 * remembered values may be stale until invalidateStateCache resets them. Deleting an object also
 * clears its remembered id, and blending changes are copied to RenderState's default block.
 */
#include "renderer/GLStateCache.h"

#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/GLExtensionProcs.h"
#include "renderer/RenderState.h"

NS_CC_BEGIN

namespace GL {

namespace {

// Marks a value as unknown. Zero cannot serve, because it is a real argument: program 0 and
// texture 0 mean that nothing is bound.
constexpr GLuint kUnset = ~0u;
constexpr int kMaxTextureUnits = 16;
constexpr int kMaxVertexAttribs = 16;

GLuint s_currentProgram = kUnset;
GLuint s_boundTextures[kMaxTextureUnits] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,
                                            kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
GLenum s_blendSrc = kUnset;
GLenum s_blendDst = kUnset;
GLenum s_activeTexture = kUnset;
uint32_t s_attributeFlags = 0;
GLuint s_boundVAO = 0;

void setBlending(GLenum sfactor, GLenum dfactor) {
    // RenderState keeps its own record of the blend state, which has to follow the GL calls made
    // here. The block may not exist yet, hence the null tests.
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        if (mirror) mirror->setBlend(false);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(sfactor, dfactor);
    if (!mirror) return;
    mirror->setBlend(true);
    mirror->setBlendSrc(static_cast<RenderState::Blend>(sfactor));
    mirror->setBlendDst(static_cast<RenderState::Blend>(dfactor));
}

}  // namespace

void invalidateStateCache() {
    Director::getInstance()->resetMatrixStack();
    // Zero matches a fresh context, where no attribute array is enabled; s_boundVAO returns to 0
    // on the same ground.
    s_attributeFlags = 0;
    s_currentProgram = kUnset;
    for (GLuint& texture : s_boundTextures) texture = kUnset;
    s_blendSrc = kUnset;
    s_blendDst = kUnset;
    s_activeTexture = kUnset;
    s_boundVAO = 0;
}

void useProgram(GLuint program) {
    if (program == s_currentProgram) return;
    s_currentProgram = program;
    glUseProgram(program);
}

void deleteProgram(GLuint program) {
    // GL may give a deleted name to a new program. If the old id stayed remembered, useProgram
    // would take the new program for the current one and skip the call.
    if (program == s_currentProgram) s_currentProgram = kUnset;
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == s_blendSrc && dfactor == s_blendDst) return;
    s_blendSrc = sfactor;
    s_blendDst = dfactor;
    setBlending(sfactor, dfactor);
}

void activeTexture(GLenum texture) {
    if (s_activeTexture == texture) return;
    s_activeTexture = texture;
    glActiveTexture(texture);
}

void bindTexture2D(GLuint textureId) {
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    bindTextureN(textureUnit, textureId, GL_TEXTURE_2D);
}

void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType) {
    if (textureUnit >= kMaxTextureUnits) return;
    // The unit is selected even when its binding is unchanged: callers go on with direct texture
    // calls that act on the active unit.
    activeTexture(GL_TEXTURE0 + textureUnit);
    if (s_boundTextures[textureUnit] == textureId) return;
    s_boundTextures[textureUnit] = textureId;
    glBindTexture(textureType, textureId);
}

void deleteTexture(GLuint textureId) {
    // One texture can be bound to several units, so the whole table is searched. A leftover id
    // would suppress the bind of a new texture that received the same name.
    for (GLuint& texture : s_boundTextures) {
        if (texture == textureId) texture = kUnset;
    }
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    if (!Configuration::getInstance()->supportsShareableVAO()) return;
    if (s_boundVAO == vaoId) return;
    s_boundVAO = vaoId;
    glext::bindVertexArrayOES(vaoId);
}

void enableVertexAttribs(uint32_t flags) {
    // Array enables belong to the bound vertex array object, while s_attributeFlags describes
    // object 0, so that one must be bound first.
    bindVAO(0);
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        // Only differences reach GL: going from flags 7 to 3 leaves arrays 0 and 1 alone and
        // disables array 2.
        if (wanted == ((s_attributeFlags & bit) != 0)) continue;
        if (wanted) {
            glEnableVertexAttribArray(i);
        } else {
            glDisableVertexAttribArray(i);
        }
    }
    s_attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

}  // namespace GL

NS_CC_END
