/*
 * Declares a tagged value for one shader uniform: a setter stores one kind of value in a union,
 * and apply() is the separate step that passes it on. Copying is written out by hand because a
 * union member can be a pointer to a callback, which a memberwise copy would share between
 * objects.
 */
#pragma once

#include <GLES2/gl2.h>

#include <functional>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class GLProgram;
struct Uniform;

// One value for one user uniform of a program, applied through the program's uniform value cache.
class UniformValue {
public:
    enum class Type { VALUE, POINTER, CALLBACK_FN };
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* glprogram);
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    void apply();

    void setFloat(float value);
    void setInt(int value);
    void setVec2(const GLfloat* values);
    void setVec3(const GLfloat* values);
    void setVec4(const GLfloat* values);
    void setMat4(const GLfloat* values);
    void setFloatv(GLsizei size, const GLfloat* pointer);
    void setTexture(GLuint textureId, GLuint textureUnit);
    void setCallback(const Callback& callback);

    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    Type getType() const { return _type; }

private:
    void releaseCallback();
    void copyFrom(const UniformValue& other);

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    Type _type = Type::VALUE;

    // The members share storage, so writing one overwrites the others. Type has fewer values than
    // there are members here, so _type alone cannot name the member in use.
    union U {
        float floatValue;
        int intValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct {
            const float* pointer;
            GLsizei size;
        } floatv;
        // Held by pointer because a std::function member, with its own constructor and destructor,
        // would take the union's default ones away.
        Callback* callback;
    } _value;
};

NS_CC_END
