/*
 * Builds the programs that paint brush shapes and records where their uniforms live. Construction
 * first registers an empty program in the engine's cache under each name, then compiles and links
 * the sources into those same objects. Three ways of combining are covered: plain output, a
 * per-channel maximum against a second texture, and the same maximum read straight from the
 * framebuffer; each comes in a solid colour and a pattern variant. A current GL context is needed
 * from the constructor on.
 */
#include "game/view/canvas/KDShaderManager.h"

#include "base/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Shaders.h"

using namespace cocos2d;

const char* const KDShaderManager::kTextureAlphaTest = "kd_shader_textureAlphaTest";
const char* const KDShaderManager::kTextureAlphaMax = "kd_shader_textureAlphaMax";
const char* const KDShaderManager::kTextureFill = "kd_shader_textureFill";
const char* const KDShaderManager::kTextureFillAlphaMax = "kd_shader_textureFillAlphaMax";
const char* const KDShaderManager::kNVTextureMax = "kd_shader_NVTextureMax";
const char* const KDShaderManager::kNVTextureFillMax = "kd_shader_NVTextureFillMax";

namespace {

// Only the brush texture's alpha counts, and it scales all four channels: an opaque red at alpha
// 0.5 gives (0.5, 0, 0, 0.5), a premultiplied colour. Nothing is discarded; alpha 0 writes
// transparent black.
const char* const kAlphaTestFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
uniform vec4 u_color;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = u_color * texture2D(u_texture, v_texCoord).a;
}
)";

// The screen coordinate lets a fragment read what the other texture of the stroke layer holds at
// the same place.
const char* const kAlphaMaxVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
varying vec2 v_screen;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_screen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;
}
)";

// Taking the maximum keeps overlapping parts of a translucent stroke from building up: 0.25 over
// 0.25 stays 0.25, where source-over blending would give 0.4375. The texture in u_texture_test
// must not be the one being rendered to, since GL leaves such a read undefined.
const char* const kAlphaMaxFrag = R"(
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform sampler2D u_texture_test;
varying vec2 v_texCoord;
varying vec2 v_screen;
void main()
{
    vec4 source = u_color * texture2D(u_texture, v_texCoord).a;
    vec4 destination = texture2D(u_texture_test, v_screen);
    gl_FragColor = max(source, destination);
}
)";

const char* const kFillVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform float u_textureUScale;
uniform float u_textureVScale;
uniform float u_textureOffsetX;
uniform float u_textureOffsetY;
varying vec2 v_texCoord;
varying vec2 v_patternCoord;
void main()
{
    vec4 o = CC_MVPMatrix * (a_position - vec4(u_textureOffsetX, u_textureOffsetY, 0.0, 0.0));
    v_patternCoord = vec2(u_textureUScale * (o.x / o.w * 0.5 + 0.5), u_textureVScale * (o.y / o.w * 0.5 + 0.5));
    v_texCoord = a_texCoord;
    gl_Position = CC_MVPMatrix * a_position;
}
)";

// The brush alpha masks the pattern. Of u_color only the alpha is used, so the tool's RGB does not
// tint the fill.
const char* const kFillFrag = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform sampler2D u_texture_fill;
varying vec2 v_texCoord;
varying vec2 v_patternCoord;
void main()
{
    gl_FragColor = texture2D(u_texture_fill, v_patternCoord) * texture2D(u_texture, v_texCoord).a * u_color.a;
}
)";

// v_screen is taken from the unshifted position, unlike the pattern coordinate, because it has to
// address the very pixel being covered.
const char* const kFillAlphaMaxVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform float u_textureUScale;
uniform float u_textureVScale;
uniform float u_textureOffsetX;
uniform float u_textureOffsetY;
varying vec2 v_texCoord;
varying vec2 v_patternCoord;
varying vec2 v_screen;
void main()
{
    vec4 o = CC_MVPMatrix * (a_position - vec4(u_textureOffsetX, u_textureOffsetY, 0.0, 0.0));
    v_patternCoord = vec2(u_textureUScale * (o.x / o.w * 0.5 + 0.5), u_textureVScale * (o.y / o.w * 0.5 + 0.5));
    v_texCoord = a_texCoord;
    gl_Position = CC_MVPMatrix * a_position;
    v_screen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;
}
)";

// A pattern value of 0.8 under brush alpha 0.5 and full opacity comes to 0.4; where the test
// texture already holds 0.6, the 0.6 stays.
const char* const kFillAlphaMaxFrag = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform sampler2D u_texture_fill;
uniform sampler2D u_texture_test;
varying vec2 v_texCoord;
varying vec2 v_patternCoord;
varying vec2 v_screen;
void main()
{
    vec4 fill = texture2D(u_texture_fill, v_patternCoord) * texture2D(u_texture, v_texCoord).a * u_color.a;
    gl_FragColor = max(fill, texture2D(u_texture_test, v_screen));
}
)";

// gl_LastFragColor is the pixel's present framebuffer value, so this maximum needs neither a
// second texture nor a screen coordinate.
const char* const kNVMaxFrag = R"(
#extension GL_NV_shader_framebuffer_fetch : require
uniform vec4 u_color;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = max(u_color * texture2D(u_texture, v_texCoord).a, gl_LastFragColor);
}
)";

const char* const kNVFillMaxFrag = R"(
#extension GL_NV_shader_framebuffer_fetch : require
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform sampler2D u_texture_fill;
varying vec2 v_texCoord;
varying vec2 v_patternCoord;
void main()
{
    vec4 fill = texture2D(u_texture_fill, v_patternCoord) * texture2D(u_texture, v_texCoord).a * u_color.a;
    gl_FragColor = max(fill, gl_LastFragColor);
}
)";

// A program must be listed here to be registered; loadShader quietly skips a name the cache does
// not know.
const char* const kOwnPrograms[] = {
    KDShaderManager::kTextureAlphaTest, KDShaderManager::kTextureAlphaMax,  KDShaderManager::kTextureFill,
    KDShaderManager::kTextureFillAlphaMax, KDShaderManager::kNVTextureMax, KDShaderManager::kNVTextureFillMax,
};

}  // namespace

// Valid only after linking. A uniform that the program lacks yields -1, which glUniform calls
// ignore, so one record type serves all programs.
void ShaderUniformLocations::updateUniformLocations(GLProgram* program) {
    const GLuint name = program->getProgram();
    color = glGetUniformLocation(name, "u_color");
    texture = glGetUniformLocation(name, "u_texture");
    textureTest = glGetUniformLocation(name, "u_texture_test");
    textureFill = glGetUniformLocation(name, "u_texture_fill");
    textureUScale = glGetUniformLocation(name, "u_textureUScale");
    textureVScale = glGetUniformLocation(name, "u_textureVScale");
    textureOffsetX = glGetUniformLocation(name, "u_textureOffsetX");
    textureOffsetY = glGetUniformLocation(name, "u_textureOffsetY");
}

// The extension is checked before initShaders runs, because loadShaders reads the flag to decide
// what to compile.
KDShaderManager::KDShaderManager()
    : m_hasFramebufferFetch(Configuration::getInstance()->checkForGLExtension("GL_NV_shader_framebuffer_fetch")) {
    initShaders();
}

void KDShaderManager::initShaders() {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const char* name : kOwnPrograms) {
        auto* program = new GLProgram();
        cache->addGLProgram(program, name);
        // The cache retains the program, so this drops the reference from new and leaves the cache
        // as owner.
        program->release();
    }
    loadShaders();
}

void KDShaderManager::loadShaders() {
    loadShader(TextureAlphaTest, kTextureAlphaTest, ccPositionTexture_vert, kAlphaTestFrag);
    loadShader(TextureAlphaMax, kTextureAlphaMax, kAlphaMaxVert, kAlphaMaxFrag);
    loadShader(TextureFill, kTextureFill, kFillVert, kFillFrag);
    loadShader(TextureFillAlphaMax, kTextureFillAlphaMax, kFillAlphaMaxVert, kFillAlphaMaxFrag);
    // Without the extension these two stay registered but unlinked, with locations of -1, so check
    // hasFramebufferFetch before using them.
    if (m_hasFramebufferFetch) {
        loadShader(NVTextureMax, kNVTextureMax, ccPositionTexture_vert, kNVMaxFrag);
        loadShader(NVTextureFillMax, kNVTextureFillMax, kFillVert, kNVFillMaxFrag);
    }
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The engine has already built these three; only their locations are looked up.
    m_uniforms[PositionUColor].updateUniformLocations(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR));
    m_uniforms[PositionTexture].updateUniformLocations(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    m_uniforms[PositionTextureUColor].updateUniformLocations(
        cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR));
}

void KDShaderManager::loadShader(Shader shader, const char* name, const char* vertexSource,
                                 const char* fragmentSource) {
    GLProgram* program = getProgram(name);
    if (!program) return;
    program->initWithByteArrays(vertexSource, fragmentSource);
    // Attribute bindings take effect at link time, so they must come before link. They tie the
    // names to the fixed slots that KDBatchedMesh fills.
    program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION);
    program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD);
    program->link();
    // Looks up the engine's built-in uniforms, such as CC_MVPMatrix, which needs the linked
    // program.
    program->updateUniforms();
    m_uniforms[shader].updateUniformLocations(program);
}

GLProgram* KDShaderManager::getProgram(const char* name) const {
    return GLProgramCache::getInstance()->getGLProgram(name);
}
