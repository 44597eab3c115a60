/*
 * Declares the lookup that turns a string key into a shader program, reached through one shared
 * instance. GLProgramState::getOrCreateWithGLProgramName depends on it: it fetches the instance,
 * asks for a key, and gives up with null when no program comes back. Built-in programs are also
 * told apart by an int kind, which the loading methods take.
 */
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class GLProgram;

// Process-wide map from key to program, filled with the built-in programs at first use.
class GLProgramCache : public Ref {
public:
    static GLProgramCache* getInstance();
    static GLProgramCache* sharedShaderCache() { return getInstance(); }
    static void destroyInstance();

    GLProgramCache();
    ~GLProgramCache() override;

    bool init();
    void loadDefaultGLPrograms();
    void loadDefaultGLProgram(GLProgram* program, int type);
    void reloadDefaultGLProgramsRelativeToLights();

    GLProgram* getGLProgram(const std::string& key);
    void addGLProgram(GLProgram* program, const std::string& key);

    std::string getShaderMacrosForLight() const;

    // Kinds of the built-in programs, in the numbering loadDefaultGLProgram takes.
    enum {
        // Numbering starts at 0 and follows the order of this list, so inserting a kind in the
        // middle shifts the value of each one after it.
        kShaderType_PositionTextureColor,
        kShaderType_PositionTextureColor_noMVP,
        kShaderType_PositionTextureColorAlphaTest,
        kShaderType_PositionTextureColorAlphaTestNoMV,
        kShaderType_PositionColor,
        kShaderType_PositionColorTextureAsPointsize,
        kShaderType_PositionColor_noMVP,
        kShaderType_PositionTexture,
        kShaderType_PositionTexture_uColor,
        kShaderType_PositionTextureA8Color,
        kShaderType_Position_uColor,
        kShaderType_PositionLengthTexureColor,
        kShaderType_LabelDistanceFieldNormal,
        kShaderType_LabelDistanceFieldGlow,
        kShaderType_UIGrayScale,
        kShaderType_LabelNormal,
        kShaderType_LabelOutline,
        kShaderType_3DPosition,
        kShaderType_3DPositionTex,
        kShaderType_3DSkinPositionTex,
        kShaderType_3DPositionNormal,
        kShaderType_3DPositionNormalTex,
        kShaderType_3DSkinPositionNormalTex,
        kShaderType_3DPositionBumpedNormalTex,
        kShaderType_3DSkinPositionBumpedNormalTex,
        kShaderType_3DParticleTex,
        kShaderType_3DParticleColor,
        kShaderType_3DSkyBox,
        kShaderType_3DTerrain,
        kShaderType_CameraClear,
        // Stays last so that it equals the number of kinds above it: they run from 0 to 29, which
        // makes this 30.
        kShaderType_MAX,
    };

private:
    void loadBuiltIn(int type, const char* key);

    // Holds bare pointers, so storing or erasing an entry does not by itself change a program's
    // reference count.
    std::unordered_map<std::string, GLProgram*> _programs;
};

NS_CC_END
