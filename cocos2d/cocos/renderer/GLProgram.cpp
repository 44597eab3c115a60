/*
 * Builds a GL program from two shader sources and feeds it uniform values. Compilation puts a
 * precision line, the built-in uniform declarations and optional defines in front of the caller's
 * source; link() then fixes the common attribute locations and records what the linked program
 * really uses. updateUniforms() looks up the built-in locations and derives flags from them, and
 * setUniformsForBuiltins() uses those flags to skip work for values the shader does not read. The
 * setters share a cache keyed by location that drops a value equal to the last one sent, so
 * uniform writes that bypass them would leave the cache out of step with GL.
 */
#include "renderer/GLProgram.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Director.h"
#include "base/Macros.h"
#include "renderer/GLStateCache.h"

NS_CC_BEGIN

const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE = "Shader3DPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE =
    "Shader3DSkinPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";

const char* GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "CC_AmbientColor";
const char* GLProgram::UNIFORM_NAME_P_MATRIX = "CC_PMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "CC_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "CC_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "CC_NormalMatrix";
const char* GLProgram::UNIFORM_NAME_TIME = "CC_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "CC_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "CC_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "CC_Random01";
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "CC_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "CC_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "CC_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "CC_Texture3";
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "CC_alpha_value";

const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
const char* GLProgram::ATTRIBUTE_NAME_TANGENT = "a_tangent";
const char* GLProgram::ATTRIBUTE_NAME_BINORMAL = "a_binormal";

namespace {

// Precision has to come first in the assembled source: GLSL ES gives fragment shaders no default
// precision for float, so the declarations that follow would not compile without it.
const char* const kVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";
// Put in front of both shaders, so a shader source must not declare these names again. Uniforms a
// shader leaves unused are dropped by the linker and later report location -1. CC_AmbientColor is
// not in this list, so a shader that wants it has to declare it itself.
const char* const kBuiltInUniformDeclarations =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform mat3 CC_NormalMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "uniform sampler2D CC_Texture0;\n"
    "uniform sampler2D CC_Texture1;\n"
    "uniform sampler2D CC_Texture2;\n"
    "uniform sampler2D CC_Texture3;\n"
    "//CC INCLUDES END\n\n";

// The seven attributes bound before every link; the rest keep whatever location the linker picks.
const char* const kBoundAttributes[] = {"a_position",  "a_color",     "a_texCoord", "a_texCoord1",
                                        "a_texCoord2", "a_texCoord3", "a_normal"};

// In the order of the built-in location table.
const char* const kBuiltInUniformNames[GLProgram::UNIFORM_MAX] = {
    "CC_AmbientColor", "CC_PMatrix",  "CC_MVMatrix", "CC_MVPMatrix", "CC_NormalMatrix",
    "CC_Time",         "CC_SinTime",  "CC_CosTime",  "CC_Random01",  "CC_Texture0",
    "CC_Texture1",     "CC_Texture2", "CC_Texture3",
};

// GL's reported length includes the terminating zero, so the buffer can be read as a C string. A
// length of zero means there is no log, and the result is empty.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::vector<GLchar> log(length);
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return std::string(log.data());
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::vector<GLchar> log(length);
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return std::string(log.data());
}

}  // namespace

GLProgram::GLProgram() : _director(Director::getInstance()) {}

// After link() the shader handles are already zero, so the two shader deletes matter when the
// object dies before linking, for example after a failed compile.
GLProgram::~GLProgram() {
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    if (_program) GL::deleteProgram(_program);
    clearHashForUniforms();
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, "");
}

// Creates the program, compiles both sources and attaches them, but does not link, which leaves
// room for bindAttribLocation calls. On a compile failure it returns before attaching anything;
// the handles created so far stay in the members for the destructor to delete.
bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeDefines) {
    _program = glCreateProgram();
    const std::string defines = definesText(compileTimeDefines);
    _vertShader = _fragShader = 0;

    // A null source is skipped rather than treated as a compile error, so its shader handle stays
    // 0 and nothing is attached for that stage.
    if (vShaderByteArray && !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, defines)) {
        CCLOGERROR("GLProgram: failed to compile the vertex shader");
        return false;
    }
    if (fShaderByteArray && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, defines)) {
        CCLOGERROR("GLProgram: failed to compile the fragment shader");
        return false;
    }
    if (_vertShader) glAttachShader(_program, _vertShader);
    if (_fragShader) glAttachShader(_program, _fragShader);
    // Cached values describe the uniforms of an earlier program. If they survived, a setter could
    // find its value unchanged and never send it to the new one.
    clearHashForUniforms();
    return true;
}

// Splits on ';' and copies each piece verbatim after "#define ". For example "A;B 2" gives
// "\n#define A\n#define B 2\n", and an empty input gives an empty text.
std::string GLProgram::definesText(const std::string& compileTimeDefines) {
    if (compileTimeDefines.empty()) return {};
    std::string text;
    size_t start = 0;
    // The bound is inclusive so that start may equal the size after a trailing ';'. With "A;" the
    // second pass starts at 2, finds an empty piece and moves start to 3, which ends the loop.
    while (start <= compileTimeDefines.size()) {
        size_t end = compileTimeDefines.find(';', start);
        if (end == std::string::npos) end = compileTimeDefines.size();
        // Empty pieces, as in "A;;B", are dropped; otherwise they would produce a bare #define,
        // which is a preprocessor error.
        if (end > start) text += "\n#define " + compileTimeDefines.substr(start, end - start);
        start = end + 1;
    }
    return text + "\n";
}

// The handle is stored through shader before compiling, so the caller owns it even when this
// returns false. Because the fixed header comes first, the source cannot carry its own #version
// line, which GLSL requires ahead of everything else.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& defines) {
    if (!source) return false;
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
        kBuiltInUniformDeclarations,
        defines.c_str(),
        source,
    };
    *shader = glCreateShader(type);
    // GL joins the four strings in order. The null length array tells it that each one is
    // zero-terminated, and it copies the text, so the sources need not outlive this call.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return true;
    CCLOGERROR("GLProgram: shader compile log:\n%s", shaderLog(*shader).c_str());
    return false;
}

bool GLProgram::link() {
    // Attribute bindings take effect at link time, so they must be set before glLinkProgram. The
    // array index is the location: a_texCoord gets 2 and a_normal gets 6. Binding a name the
    // shader does not have is harmless.
    for (GLuint location = 0; location < sizeof(kBoundAttributes) / sizeof(kBoundAttributes[0]); ++location) {
        glBindAttribLocation(_program, location, kBoundAttributes[location]);
    }
    glLinkProgram(_program);

    // A program that failed to link has no attributes or uniforms to read; reporting the failure keeps
    // callers from drawing with a program GL will refuse to use.
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    const bool linked = status == GL_TRUE;
    if (linked) {
        parseVertexAttribs();
        parseUniforms();
    } else {
        CCLOGERROR("GLProgram: program %u failed to link:\n%s", _program, programLog(_program).c_str());
    }

    // The linked program no longer needs the handles. GL keeps an attached shader alive until the
    // program lets go of it, so this just marks them for deletion, and zeroing the members stops
    // the destructor from deleting them again.
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    return linked;
}

// Reads back name, type, size and location for each active attribute and stores them by name for
// getVertexAttrib(). Attributes the linker found unused are not reported and so have no entry.
void GLProgram::parseVertexAttribs() {
    GLint activeAttributes = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    // One buffer sized for the longest name serves the whole loop. It has at least one element, so
    // there is always room for the terminator.
    std::vector<GLchar> name(maxLength > 0 ? maxLength + 1 : 1);
    for (GLint i = 0; i < activeAttributes; ++i) {
        VertexAttrib attribute{};
        glGetActiveAttrib(_program, i, static_cast<GLsizei>(name.size()), nullptr, &attribute.size,
                          &attribute.type, name.data());
        attribute.name = name.data();
        attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

// Records the active uniforms that belong to the shader's author, with their locations, for
// getUniform() and getUserUniforms().
void GLProgram::parseUniforms() {
    GLint activeUniforms = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(maxLength > 0 ? maxLength + 1 : 1);
    for (GLint i = 0; i < activeUniforms; ++i) {
        Uniform uniform{};
        glGetActiveUniform(_program, i, static_cast<GLsizei>(name.size()), nullptr, &uniform.size,
                           &uniform.type, name.data());
        std::string uniformName = name.data();
        // The prefix is reserved for built-ins, whose locations updateUniforms() handles. Any
        // other uniform that starts with CC_, such as CC_alpha_value, is left out too and has to
        // be found with getUniformLocation().
        if (uniformName.compare(0, 3, "CC_") == 0) continue;
        // Arrays are reported as "name[0]"; they are stored and looked up under the bare name.
        const size_t bracket = uniformName.rfind('[');
        if (bracket != std::string::npos) uniformName.resize(bracket);
        uniform.name = uniformName;
        uniform.location = glGetUniformLocation(_program, uniformName.c_str());
        // Takes one pending GL error off the queue so that a later, unrelated error check does not
        // pick it up.
        glGetError();
        _userUniforms[uniform.name] = uniform;
    }
}

// Needs a linked program, because locations exist only after linking. It leaves this program in
// use.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = glGetUniformLocation(_program, kBuiltInUniformNames[i]);
    }
    // GL answers -1 for a uniform that is absent or unused. The flags turn that into one test per
    // group, which spares setUniformsForBuiltins() the matrix inverse and other work when nothing
    // would read the result.
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls write to the program currently in use, so this one must be made current
    // before the sampler values are sent.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Relies on the four sampler enumerators being consecutive: unit 2 reads UNIFORM_SAMPLER0
        // + 2, which is UNIFORM_SAMPLER2, and binds CC_Texture2 to texture unit 2. The value stays
        // in the program, so this is not repeated per draw.
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
}

void GLProgram::use() {
    GL::useProgram(_program);
}

// Readies the same object for another build, so pointers to it stay valid. initWithByteArrays(),
// link() and updateUniforms() must all run again before it is used for drawing.
void GLProgram::reset() {
    _program = 0;
    _vertShader = 0;
    _fragShader = 0;
    for (GLint& location : _builtInUniforms) location = 0;
    clearHashForUniforms();
}

// The map holds raw malloc memory, so each block has to be freed before the entries are cleared.
void GLProgram::clearHashForUniforms() {
    for (auto& entry : _hashForUniforms) free(entry.second.data);
    _hashForUniforms.clear();
}

// Asks GL on each call; callers that set a uniform often should keep the result.
GLint GLProgram::getUniformLocation(const std::string& name) const {
    return glGetUniformLocation(_program, name.c_str());
}

void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) const {
    glBindAttribLocation(_program, index, attributeName.c_str());
}

Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Decides whether a value must go to GL and remembers it if so. The comparison is on raw bytes, so
// 0.0 and -0.0 count as different. The value is stored before the caller's glUniform call, which
// is why the right program has to be in use when a setter runs: otherwise the cache would hold a
// value this program never received.
bool GLProgram::updateUniformLocation(GLint location, const GLvoid* data, size_t bytes) {
    // Location -1 means the uniform is not active, so the setters can be called with it and do
    // nothing.
    if (location < 0) return false;
    auto it = _hashForUniforms.find(location);
    // The first value for a location is always sent, even if it is zero, since there is nothing to
    // compare it with.
    if (it == _hashForUniforms.end()) {
        void* copy = malloc(bytes);
        // Without memory for a copy the value is still sent; no entry is made, so the next call
        // tries again.
        if (!copy) return true;
        memcpy(copy, data, bytes);
        _hashForUniforms[location] = {copy, bytes};
        return true;
    }
    CachedValue& cached = it->second;
    // A shorter stored copy cannot hold the new value, so only equal-or-longer copies are compared.
    if (cached.length >= bytes && memcmp(cached.data, data, bytes) == 0) return false;
    if (cached.length < bytes) {
        void* grown = realloc(cached.data, bytes);
        if (!grown) return true;
        cached.data = grown;
        cached.length = bytes;
    }
    // When the stored copy is longer, just its front is overwritten and length is kept. After two
    // vec2 values (16 bytes), a new single vec2 replaces the first 8 bytes, matching GL, which
    // leaves the later array elements as they were.
    memcpy(cached.data, data, bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

// The components are packed into an array so that the cache can compare them as one block of
// bytes.
void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * numberOfArrays)) {
        glUniform1fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

// The count is in vectors, not floats: a count of 3 reads 6 floats, or 24 bytes. The other vector
// setters scale the same way with their own width.
void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * numberOfArrays)) {
        glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * numberOfArrays)) {
        glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays)) {
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

// Each matrix is 9 tightly packed floats in column order. Transpose has to be GL_FALSE, as OpenGL
// ES 2.0 accepts nothing else.
void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 9 * numberOfMatrices)) {
        glUniformMatrix3fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices)) {
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(_director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
}

// Sends the per-draw built-ins the shader reads, taking the projection from the director and the
// modelview from the caller. The program must be in use. Values equal to the last ones sent are
// filtered out by the setters.
void GLProgram::setUniformsForBuiltins(const Mat4& matrixMV) {
    const Mat4& matrixP = _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

    if (_flags.usesP) setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], matrixP.m, 1);
    if (_flags.usesMV) setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], matrixMV.m, 1);
    if (_flags.usesMVP) {
        Mat4 matrixMVP;
        // The order is projection times modelview, so a vertex is first moved into eye space and
        // then projected.
        Mat4::multiply(matrixP, matrixMV, &matrixMVP);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], matrixMVP.m, 1);
    }
    if (_flags.usesNormal) {
        // Normals need the inverse transpose of the modelview's rotation and scale. With a scale
        // of (2, 1, 1) the matrix becomes a scale of (0.5, 1, 1), which keeps normals
        // perpendicular to the stretched surface; the modelview itself would tilt them.
        Mat4 mvInverse = matrixMV;
        mvInverse.m[12] = mvInverse.m[13] = mvInverse.m[14] = 0.0f;
        mvInverse = mvInverse.getInversed();
        mvInverse.transpose();
        // Takes the upper 3x3 part of the column-major 4x4 matrix, which is why indices 3, 7 and
        // 11 are skipped.
        const GLfloat normalMatrix[9] = {mvInverse.m[0], mvInverse.m[1], mvInverse.m[2],
                                         mvInverse.m[4], mvInverse.m[5], mvInverse.m[6],
                                         mvInverse.m[8], mvInverse.m[9], mvInverse.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }
    if (_flags.usesTime) {
        // Time is counted in frames times the nominal interval, not read from a clock, so a slow
        // frame does not make it jump. Frame 600 at 1/60 s gives 10, and CC_Time becomes (1, 10,
        // 20, 40).
        const float time =
            static_cast<float>(_director->getTotalFrames()) * _director->getAnimationInterval();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2, time * 4);
        // The flag is set if any one of the three time uniforms is active; the absent ones have
        // location -1, which the setter ignores.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 sinf(time));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 cosf(time));
    }
    if (_flags.usesRandom) {
        // Maps rand() from 0 to 2147483647 onto 0 to 1. Four fresh numbers are drawn on each call,
        // so this uniform normally changes per draw.
        constexpr float kScale = 1.0f / 2147483647.0f;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], static_cast<float>(rand()) * kScale,
                                 static_cast<float>(rand()) * kScale, static_cast<float>(rand()) * kScale,
                                 static_cast<float>(rand()) * kScale);
    }
}

std::string GLProgram::getDescription() const {
    // Large enough for the fixed text with a 16-digit pointer and three 11-character numbers, 112
    // characters in total. After link() both shader numbers print as 0.
    char text[160];
    snprintf(text, sizeof(text), "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
             reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
             static_cast<int>(_fragShader));
    return text;
}

NS_CC_END
