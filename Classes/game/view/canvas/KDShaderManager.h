#pragma once

#include <GLES2/gl2.h>

#include <array>

namespace cocos2d {
class GLProgram;
}

// Uniform locations of one drawing program; -1 where the program lacks the uniform.
struct ShaderUniformLocations {
    GLint color = -1;
    GLint texture = -1;
    GLint textureTest = -1;
    GLint textureFill = -1;
    GLint textureUScale = -1;
    GLint textureVScale = -1;
    GLint textureOffsetX = -1;
    GLint textureOffsetY = -1;

    void updateUniformLocations(cocos2d::GLProgram* program);
};

// The GLSL ES 2.0 programs of the drawing surface, kept in the engine's program cache under their
// names, and the uniform locations the surfaces set.
class KDShaderManager {
public:
    // The programs whose uniform records the manager keeps: six of its own, three of the engine's.
    enum Shader {
        TextureAlphaTest,
        TextureAlphaMax,
        TextureFill,
        TextureFillAlphaMax,
        NVTextureMax,
        NVTextureFillMax,
        PositionUColor,
        PositionTexture,
        PositionTextureUColor,
        ShaderCount,
    };

    static const char* const kTextureAlphaTest;
    static const char* const kTextureAlphaMax;
    static const char* const kTextureFill;
    static const char* const kTextureFillAlphaMax;
    static const char* const kNVTextureMax;
    static const char* const kNVTextureFillMax;

    KDShaderManager();

    void initShaders();
    void loadShaders();
    cocos2d::GLProgram* getProgram(const char* name) const;
    const ShaderUniformLocations& getUniforms(Shader shader) const { return m_uniforms[shader]; }
    bool hasFramebufferFetch() const { return m_hasFramebufferFetch; }

private:
    void loadShader(Shader shader, const char* name, const char* vertexSource, const char* fragmentSource);

    std::array<ShaderUniformLocations, ShaderCount> m_uniforms;
    bool m_hasFramebufferFetch = false;
};
