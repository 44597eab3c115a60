/*
 * Keeps a shared table of GL programs by name and fills it with the built-in ones when the
 * singleton is first requested. Each built-in type is mapped to a pair of shader sources,
 * compiled, given any extra attribute bindings, linked and stored under its GLProgram name. Lit
 * programs have the configured light counts compiled into them, so a "config_file_loaded" event
 * rebuilds those in place. The table holds one reference per stored program, and lookups return a
 * pointer without adding one.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/Shaders.h"

NS_CC_BEGIN

namespace {

GLProgramCache* s_sharedGLProgramCache = nullptr;

// Begins and ends with a line break because it is glued between other pieces of source, and a
// preprocessor directive needs a line of its own.
const char* const kNormalMappingDefine = "\n#define USE_NORMAL_MAPPING 1 \n";

// Recipe for one built-in program. lit asks for the light-count macros and normalMapped adds the
// normal mapping define; loadDefaultGLProgram() looks at normalMapped only when lit is set.
struct BuiltInSources {
    const char* vertex;
    const char* fragment;
    bool lit;
    bool normalMapped;
};

// Several types share a source and differ in the other half of the pair, so editing one shader
// text can change several programs. A new type needs a case here and a loadBuiltIn() line; if it
// is lit, it also belongs in the reload list.
BuiltInSources sourcesFor(int type) {
    switch (type) {
        case GLProgramCache::kShaderType_PositionTextureColor:
            return {ccPositionTextureColor_vert, ccPositionTextureColor_frag, false, false};
        case GLProgramCache::kShaderType_PositionTextureColor_noMVP:
            return {ccPositionTextureColor_noMVP_vert, ccPositionTextureColor_frag, false, false};
        case GLProgramCache::kShaderType_PositionTextureColorAlphaTest:
            return {ccPositionTextureColor_vert, ccPositionTextureColorAlphaTest_frag, false, false};
        case GLProgramCache::kShaderType_PositionTextureColorAlphaTestNoMV:
            return {ccPositionTextureColor_noMVP_vert, ccPositionTextureColorAlphaTest_frag, false, false};
        case GLProgramCache::kShaderType_PositionColor:
            return {ccPositionColor_vert, ccPositionColor_frag, false, false};
        case GLProgramCache::kShaderType_PositionColorTextureAsPointsize:
            return {ccPositionColorTextureAsPointsize_vert, ccPositionColor_frag, false, false};
        case GLProgramCache::kShaderType_PositionColor_noMVP:
            return {ccPositionTextureColor_noMVP_vert, ccPositionColor_frag, false, false};
        case GLProgramCache::kShaderType_PositionTexture:
            return {ccPositionTexture_vert, ccPositionTexture_frag, false, false};
        case GLProgramCache::kShaderType_PositionTexture_uColor:
            return {ccPositionTexture_vert, ccPositionTexture_uColor_frag, false, false};
        case GLProgramCache::kShaderType_PositionTextureA8Color:
            return {ccPositionTextureColor_vert, ccPositionTextureA8Color_frag, false, false};
        case GLProgramCache::kShaderType_Position_uColor:
            return {ccPosition_uColor_vert, ccPositionColor_frag, false, false};
        case GLProgramCache::kShaderType_PositionLengthTexureColor:
            return {ccPositionColorLengthTexture_vert, ccPositionColorLengthTexture_frag, false, false};
        case GLProgramCache::kShaderType_LabelDistanceFieldNormal:
            return {ccPositionTextureColor_vert, ccLabelDistanceFieldNormal_frag, false, false};
        case GLProgramCache::kShaderType_LabelDistanceFieldGlow:
            return {ccPositionTextureColor_vert, ccLabelDistanceFieldGlow_frag, false, false};
        case GLProgramCache::kShaderType_UIGrayScale:
            return {ccPositionTextureColor_noMVP_vert, ccUIGrayScale_frag, false, false};
        case GLProgramCache::kShaderType_LabelNormal:
            return {ccPositionTextureColor_vert, ccLabelNormal_frag, false, false};
        case GLProgramCache::kShaderType_LabelOutline:
            return {ccPositionTextureColor_vert, ccLabelOutline_frag, false, false};
        case GLProgramCache::kShaderType_3DPosition:
            return {cc3D_PositionTexture_vert, cc3D_Color_frag, false, false};
        case GLProgramCache::kShaderType_3DPositionTex:
            return {cc3D_PositionTexture_vert, cc3D_ColorTex_frag, false, false};
        case GLProgramCache::kShaderType_3DSkinPositionTex:
            return {cc3D_SkinPositionTexture_vert, cc3D_ColorTex_frag, false, false};
        case GLProgramCache::kShaderType_3DPositionNormal:
            return {cc3D_PositionNormalTexture_vert, cc3D_ColorNormal_frag, true, false};
        case GLProgramCache::kShaderType_3DPositionNormalTex:
            return {cc3D_PositionNormalTexture_vert, cc3D_ColorNormalTex_frag, true, false};
        case GLProgramCache::kShaderType_3DSkinPositionNormalTex:
            return {cc3D_SkinPositionNormalTexture_vert, cc3D_ColorNormalTex_frag, true, false};
        // Uses the same sources as the plain normal variant; the normalMapped flag alone makes the
        // difference, through the define put in front of them.
        case GLProgramCache::kShaderType_3DPositionBumpedNormalTex:
            return {cc3D_PositionNormalTexture_vert, cc3D_ColorNormalTex_frag, true, true};
        case GLProgramCache::kShaderType_3DSkinPositionBumpedNormalTex:
            return {cc3D_SkinPositionNormalTexture_vert, cc3D_ColorNormalTex_frag, true, true};
        case GLProgramCache::kShaderType_3DParticleTex:
            return {cc3D_Particle_vert, cc3D_Particle_tex_frag, false, false};
        case GLProgramCache::kShaderType_3DParticleColor:
            return {cc3D_Particle_vert, cc3D_Particle_color_frag, false, false};
        case GLProgramCache::kShaderType_3DSkyBox:
            return {cc3D_Skybox_vert, cc3D_Skybox_frag, false, false};
        case GLProgramCache::kShaderType_3DTerrain:
            return {cc3D_Terrain_vert, cc3D_Terrain_frag, false, false};
        case GLProgramCache::kShaderType_CameraClear:
            return {ccCameraClear_vert, ccCameraClear_frag, false, false};
        // Null sources mark an unknown type, which loadDefaultGLProgram() takes as a signal to
        // leave the program untouched.
        default:
            return {nullptr, nullptr, false, false};
    }
}

}  // namespace

// The first call compiles and links the built-in programs, so it must happen on a thread with a
// current GL context, and it is far slower than later calls. The result is null if the allocation
// fails.
GLProgramCache* GLProgramCache::getInstance() {
    if (!s_sharedGLProgramCache) {
        s_sharedGLProgramCache = new (std::nothrow) GLProgramCache();
        // The macro also nulls the pointer after deleting, so a failed init() makes this call
        // return null and the next one start afresh.
        if (s_sharedGLProgramCache && !s_sharedGLProgramCache->init()) CC_SAFE_DELETE(s_sharedGLProgramCache);
    }
    return s_sharedGLProgramCache;
}

// Drops the singleton's reference and nulls the pointer; a later getInstance() builds a new cache
// with freshly compiled programs.
void GLProgramCache::destroyInstance() {
    CC_SAFE_RELEASE_NULL(s_sharedGLProgramCache);
}

GLProgramCache::GLProgramCache() = default;

// Gives back the table's references. Programs retained elsewhere live on.
GLProgramCache::~GLProgramCache() {
    for (auto& entry : _programs) CC_SAFE_RELEASE(entry.second);
}

// Loads the programs first, then subscribes to configuration changes. Without a dispatcher the
// cache still works, but lit programs keep the light counts they were built with.
bool GLProgramCache::init() {
    loadDefaultGLPrograms();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher) return true;
    // Reached through the singleton pointer so a listener outliving the cache calls nothing.
    auto* listener = EventListenerCustom::create("config_file_loaded", [](EventCustom*) {
        if (s_sharedGLProgramCache) s_sharedGLProgramCache->reloadDefaultGLProgramsRelativeToLights();
    });
    // A fixed priority below zero runs ahead of listeners tied to the scene graph, so those
    // already find the rebuilt programs.
    dispatcher->addEventListenerWithFixedPriority(listener, -1);
    return true;
}

// Builds one program and stores it under key. It is stored even if building failed, so a lookup
// then returns an object that did not link rather than null.
void GLProgramCache::loadBuiltIn(int type, const char* key) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return;
    loadDefaultGLProgram(program, type);
    addGLProgram(program, key);
    // Creation gave one reference and the table added its own; releasing the first leaves the
    // table as the owner.
    program->release();
}

// The type chooses the sources and the name becomes the lookup key, so the two arguments on a line
// must belong together: a mismatch would compile well and hand out the wrong shader.
void GLProgramCache::loadDefaultGLPrograms() {
    loadBuiltIn(kShaderType_PositionTextureColor, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    loadBuiltIn(kShaderType_PositionTextureColor_noMVP, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    loadBuiltIn(kShaderType_PositionTextureColorAlphaTest,
                GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    loadBuiltIn(kShaderType_PositionTextureColorAlphaTestNoMV,
                GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
    loadBuiltIn(kShaderType_PositionColor, GLProgram::SHADER_NAME_POSITION_COLOR);
    loadBuiltIn(kShaderType_PositionColorTextureAsPointsize,
                GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
    loadBuiltIn(kShaderType_PositionColor_noMVP, GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    loadBuiltIn(kShaderType_PositionTexture, GLProgram::SHADER_NAME_POSITION_TEXTURE);
    loadBuiltIn(kShaderType_PositionTexture_uColor, GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    loadBuiltIn(kShaderType_PositionTextureA8Color, GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR);
    loadBuiltIn(kShaderType_Position_uColor, GLProgram::SHADER_NAME_POSITION_U_COLOR);
    loadBuiltIn(kShaderType_PositionLengthTexureColor, GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    loadBuiltIn(kShaderType_LabelDistanceFieldNormal, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);
    loadBuiltIn(kShaderType_LabelDistanceFieldGlow, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);
    loadBuiltIn(kShaderType_UIGrayScale, GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    loadBuiltIn(kShaderType_LabelNormal, GLProgram::SHADER_NAME_LABEL_NORMAL);
    loadBuiltIn(kShaderType_LabelOutline, GLProgram::SHADER_NAME_LABEL_OUTLINE);
    loadBuiltIn(kShaderType_3DPosition, GLProgram::SHADER_3D_POSITION);
    loadBuiltIn(kShaderType_3DPositionTex, GLProgram::SHADER_3D_POSITION_TEXTURE);
    loadBuiltIn(kShaderType_3DSkinPositionTex, GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    loadBuiltIn(kShaderType_3DPositionNormal, GLProgram::SHADER_3D_POSITION_NORMAL);
    loadBuiltIn(kShaderType_3DPositionNormalTex, GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE);
    loadBuiltIn(kShaderType_3DSkinPositionNormalTex, GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE);
    loadBuiltIn(kShaderType_3DPositionBumpedNormalTex, GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE);
    loadBuiltIn(kShaderType_3DSkinPositionBumpedNormalTex,
                GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE);
    loadBuiltIn(kShaderType_3DParticleColor, GLProgram::SHADER_3D_PARTICLE_COLOR);
    loadBuiltIn(kShaderType_3DParticleTex, GLProgram::SHADER_3D_PARTICLE_TEXTURE);
    loadBuiltIn(kShaderType_3DSkyBox, GLProgram::SHADER_3D_SKYBOX);
    loadBuiltIn(kShaderType_3DTerrain, GLProgram::SHADER_3D_TERRAIN);
    loadBuiltIn(kShaderType_CameraClear, GLProgram::SHADER_CAMERA_CLEAR);
}

// Compiles and links the sources for type into an existing program, which is either new or has
// just been reset. The order is fixed: initWithByteArrays() creates the GL program, extra bindings
// must follow it and precede link(), and uniform locations can be read only after that.
void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    const BuiltInSources sources = sourcesFor(type);
    if (!sources.vertex) return;

    // The macros go in front of both stages so that vertex and fragment shader agree on the light
    // counts, which can size arrays they share.
    if (sources.lit) {
        std::string prefix = getShaderMacrosForLight();
        if (sources.normalMapped) prefix += kNormalMappingDefine;
        const std::string vertex = prefix + sources.vertex;
        const std::string fragment = prefix + sources.fragment;
        // The result is not tested here: after a failed compile nothing is attached, so link()
        // below fails and reports it. The two strings must stay alive during this call, since just
        // their character pointers are passed.
        program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    } else {
        program->initWithByteArrays(sources.vertex, sources.fragment);
    }

    // The position attribute has another name here, so the a_position binding made by link() does
    // not reach it. It is bound to location 0, where position data is expected.
    if (type == kShaderType_Position_uColor)
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    // This program's vertex shader spells its texture coordinate "a_texcoord", which the predefined
    // bindings do not cover; without this the linker could place it away from the renderer's location 2.
    if (type == kShaderType_PositionLengthTexureColor) {
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }

    // Uniform lookup is skipped on failure, so the built-in flags are not refreshed from a program
    // that has no locations to offer.
    if (!program->link()) {
        CCLOGERROR("GLProgramCache: built-in program %d failed to link", type);
        return;
    }
    program->updateUniforms();
}

// Rebuilds the programs whose text contains the light counts. Each keeps its GLProgram object, so
// pointers held elsewhere remain valid, but uniform values set earlier are lost and have to be
// sent again.
void GLProgramCache::reloadDefaultGLProgramsRelativeToLights() {
    // Must list the same types that sourcesFor() marks as lit, each with the key it was loaded
    // under. A lit type missing here would keep its old light counts.
    const std::pair<int, const char*> litPrograms[] = {
        {kShaderType_3DPositionNormal, GLProgram::SHADER_3D_POSITION_NORMAL},
        {kShaderType_3DPositionNormalTex, GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE},
        {kShaderType_3DSkinPositionNormalTex, GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE},
        {kShaderType_3DPositionBumpedNormalTex, GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE},
        {kShaderType_3DSkinPositionBumpedNormalTex, GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE},
    };
    for (const auto& [type, key] : litPrograms) {
        GLProgram* program = getGLProgram(key);
        if (!program) continue;
        // Clears handles and cached uniform values first; with the old cache in place, setters
        // could skip values the new program has never received.
        program->reset();
        loadDefaultGLProgram(program, type);
    }
}

// Returns null for an unknown key. The caller gets no reference of its own and must retain the
// program to keep it beyond its replacement in the table.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

// Stores program under key and retains it, releasing whatever was there before. A null program is
// accepted and makes later lookups return null, just like a missing key.
void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Storing the same program again must stop here: releasing it first could drop the last
        // reference and destroy it before the retain below.
        if (it->second == program) return;
        CC_SAFE_RELEASE(it->second);
        _programs.erase(it);
    }
    if (program) program->retain();
    _programs[key] = program;
}

// Writes the configured light limits as three #define lines. GLSL needs array sizes at compile
// time, so a change in these numbers has no effect until the programs are compiled again.
std::string GLProgramCache::getShaderMacrosForLight() const {
    const Configuration* conf = Configuration::getInstance();
    // The three lines need at most 131 characters even with 11-character numbers, so the text is
    // not cut off.
    char text[256];
    snprintf(text, sizeof(text),
             "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n"
             "\n#define MAX_POINT_LIGHT_NUM %d \n"
             "\n#define MAX_SPOT_LIGHT_NUM %d \n",
             conf->getMaxSupportDirLightInShader(), conf->getMaxSupportPointLightInShader(),
             conf->getMaxSupportSpotLightInShader());
    return text;
}

NS_CC_END
