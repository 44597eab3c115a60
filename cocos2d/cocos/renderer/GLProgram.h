/*
 * Declares the GL program wrapper, the records it keeps for active attributes and uniforms, and
 * the names and indices used to refer to them. The working order is initWithByteArrays, any
 * bindAttribLocation calls, link, updateUniforms, and then use before values are set. Attribute
 * and uniform records are filled by link; built-in locations and flags are filled by
 * updateUniforms.
 */
#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Director;

// An active attribute as GL reports it. size counts elements of type, not bytes or components, so
// a plain vec4 has size 1.
struct VertexAttrib {
    GLuint index;
    GLint size;
    GLenum type;
    std::string name;
};

// An active uniform without the CC_ prefix. size is the array length in units of type: mat4 m[3]
// gives 3 and a single mat4 gives 1.
struct Uniform {
    GLint location;
    GLint size;
    GLenum type;
    std::string name;
};

// One linked OpenGL ES 2.0 program: shaders compiled behind a fixed header, the predefined attribute
// names bound to fixed locations, and a per-location cache that keeps unchanged uniform values off GL.
class GLProgram : public Ref {
public:
    // The first seven values double as the locations link() binds, so their order must match
    // kBoundAttributes. From VERTEX_ATTRIB_BLEND_WEIGHT on, the value does not promise a location;
    // ask getVertexAttrib() for the real one.
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_TANGENT,
        VERTEX_ATTRIB_BINORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Indexes both _builtInUniforms and kBuiltInUniformNames, so a new entry needs its name at the
    // same position. The four samplers must stay adjacent, because updateUniforms() computes their
    // indices.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* SHADER_NAME_POSITION_COLOR;
    static const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE;
    static const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* SHADER_NAME_POSITION_U_COLOR;
    static const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* SHADER_NAME_POSITION_GRAYSCALE;
    static const char* SHADER_NAME_LABEL_NORMAL;
    static const char* SHADER_NAME_LABEL_OUTLINE;
    static const char* SHADER_3D_POSITION;
    static const char* SHADER_3D_POSITION_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* SHADER_3D_POSITION_NORMAL;
    static const char* SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
    static const char* SHADER_3D_PARTICLE_COLOR;
    static const char* SHADER_3D_PARTICLE_TEXTURE;
    static const char* SHADER_3D_SKYBOX;
    static const char* SHADER_3D_TERRAIN;
    static const char* SHADER_CAMERA_CLEAR;

    static const char* UNIFORM_NAME_AMBIENT_COLOR;
    static const char* UNIFORM_NAME_P_MATRIX;
    static const char* UNIFORM_NAME_MV_MATRIX;
    static const char* UNIFORM_NAME_MVP_MATRIX;
    static const char* UNIFORM_NAME_NORMAL_MATRIX;
    static const char* UNIFORM_NAME_TIME;
    static const char* UNIFORM_NAME_SIN_TIME;
    static const char* UNIFORM_NAME_COS_TIME;
    static const char* UNIFORM_NAME_RANDOM01;
    static const char* UNIFORM_NAME_SAMPLER0;
    static const char* UNIFORM_NAME_SAMPLER1;
    static const char* UNIFORM_NAME_SAMPLER2;
    static const char* UNIFORM_NAME_SAMPLER3;
    static const char* UNIFORM_NAME_ALPHA_TEST_VALUE;

    static const char* ATTRIBUTE_NAME_COLOR;
    static const char* ATTRIBUTE_NAME_POSITION;
    static const char* ATTRIBUTE_NAME_TEX_COORD;
    static const char* ATTRIBUTE_NAME_TEX_COORD1;
    static const char* ATTRIBUTE_NAME_TEX_COORD2;
    static const char* ATTRIBUTE_NAME_TEX_COORD3;
    static const char* ATTRIBUTE_NAME_NORMAL;
    static const char* ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* ATTRIBUTE_NAME_BLEND_INDEX;
    static const char* ATTRIBUTE_NAME_TANGENT;
    static const char* ATTRIBUTE_NAME_BINORMAL;

    GLProgram();
    ~GLProgram() override;

    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    // False means a shader did not compile. True says nothing yet about linking, which link()
    // reports separately.
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                            const std::string& compileTimeDefines);

    // Links and reads back the active attributes and uniforms; false (with the driver's log written out)
    // when the program did not link.
    bool link();
    // Call after each successful link(), since linking may move uniforms to other locations.
    void updateUniforms();
    void use();
    void reset();

    GLint getUniformLocation(const std::string& name) const;
    // Takes effect at the next link(), so call it after initWithByteArrays() has created the
    // program and before linking.
    void bindAttribLocation(const std::string& attributeName, GLuint index) const;
    // Null if the name is unknown. The pointer leads into the program's own map, so it must not be
    // deleted or kept beyond the program's life.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);

    // The setters do not make the program current; call use() first.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);

    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& matrixMV);

    GLuint getProgram() const { return _program; }
    // There is no range check: index must be from 0 to UNIFORM_MAX - 1. After updateUniforms(), -1
    // means the program has no such active uniform.
    GLint getBuiltInUniformLocation(int index) const { return _builtInUniforms[index]; }
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
    std::string getDescription() const;

    // The compile-time defines text put in front of both shaders: one "#define" line per ';'-separated
    // piece, each preceded by a line break, ending with a line break.
    static std::string definesText(const std::string& compileTimeDefines);

protected:
    // data is malloc memory owned by its map entry. length is the size of that block in bytes and
    // can exceed the size of the last value sent.
    struct CachedValue {
        void* data;
        size_t length;
    };

    bool compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& defines);
    // Returns true when the caller still has to pass the value to GL.
    bool updateUniformLocation(GLint location, const GLvoid* data, size_t bytes);
    void parseVertexAttribs();
    void parseUniforms();
    void clearHashForUniforms();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    // Do not read before updateUniforms(): the initial zeros look like valid locations.
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<GLint, CachedValue> _hashForUniforms;
    Director* _director = nullptr;

    // Zero until updateUniforms() finds the matching uniforms, so setUniformsForBuiltins() sends
    // nothing before then.
    struct flag_struct {
        unsigned int usesTime : 1;
        unsigned int usesNormal : 1;
        unsigned int usesMVP : 1;
        unsigned int usesMV : 1;
        unsigned int usesP : 1;
        unsigned int usesRandom : 1;
    } _flags = {};
};

NS_CC_END
