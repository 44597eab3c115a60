/*
 * Stores one shader uniform's value and sends it to the program when apply is called. The setters
 * record a plain value, a pointer to the caller's floats or an owned callback, and _type remembers
 * which. apply chooses by that tag first and then by the uniform's GL type. The callback is the
 * only thing owned, so copying, assigning and each setter must take care of it.
 */
#include "renderer/UniformValue.h"

#include <cstring>

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

NS_CC_BEGIN

UniformValue::UniformValue() {
    memset(&_value, 0, sizeof(_value));
}

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram)
    : _uniform(uniform), _glprogram(glprogram) {
    memset(&_value, 0, sizeof(_value));
}

UniformValue::UniformValue(const UniformValue& other) {
    copyFrom(other);
}

UniformValue& UniformValue::operator=(const UniformValue& other) {
    // Without this test, self-assignment would delete the callback and then try to copy it.
    if (this == &other) return *this;
    releaseCallback();
    copyFrom(other);
    return *this;
}

UniformValue::~UniformValue() {
    releaseCallback();
}

void UniformValue::copyFrom(const UniformValue& other) {
    _uniform = other._uniform;
    _glprogram = other._glprogram;
    _type = other._type;
    // Copies the bytes of whichever kind is held. For a POINTER value both objects then refer to
    // the same caller's array.
    memcpy(&_value, &other._value, sizeof(_value));
    // The callback object is owned, so a copy gets its own.
    if (_type == Type::CALLBACK_FN) _value.callback = new Callback(*other._value.callback);
}

void UniformValue::releaseCallback() {
    if (_type != Type::CALLBACK_FN) return;
    delete _value.callback;
    _value.callback = nullptr;
    // Falling back to VALUE makes a repeated call do nothing, so the callback is deleted once.
    _type = Type::VALUE;
}

void UniformValue::apply() {
    // A value not tied to both a uniform and a program is skipped silently.
    if (!_uniform || !_glprogram) return;
    const GLint location = _uniform->location;
    switch (_type) {
        case Type::CALLBACK_FN:
            (*_value.callback)(_glprogram, _uniform);
            return;
        case Type::POINTER:
            // Only float scalars and vectors can be sent from a pointer; other types are ignored.
            // The size is passed on as the element count, so 4 with GL_FLOAT_VEC2 reads eight
            // floats.
            switch (_uniform->type) {
                case GL_FLOAT:
                    _glprogram->setUniformLocationWith1fv(location, _value.floatv.pointer,
                                                          _value.floatv.size);
                    break;
                case GL_FLOAT_VEC2:
                    _glprogram->setUniformLocationWith2fv(location, _value.floatv.pointer,
                                                          _value.floatv.size);
                    break;
                case GL_FLOAT_VEC3:
                    _glprogram->setUniformLocationWith3fv(location, _value.floatv.pointer,
                                                          _value.floatv.size);
                    break;
                case GL_FLOAT_VEC4:
                    _glprogram->setUniformLocationWith4fv(location, _value.floatv.pointer,
                                                          _value.floatv.size);
                    break;
                default:
                    break;
            }
            return;
        case Type::VALUE:
            break;
    }
    // The uniform's type decides which member is read, and the setters do not check it. The setter
    // used must therefore match: after setInt, a GL_FLOAT uniform would be sent floatValue, which
    // setInt did not set.
    switch (_uniform->type) {
        case GL_INT:
            _glprogram->setUniformLocationWith1i(location, _value.intValue);
            break;
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1f(location, _value.floatValue);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1],
                                                 _value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1],
                                                 _value.v4Value[2], _value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
            break;
        case GL_SAMPLER_2D:
            // A sampler uniform takes the unit number, not the texture name. With texture 7 on
            // unit 1, the uniform receives 1 and texture 7 is bound to unit 1.
            _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
            GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
            break;
        case GL_SAMPLER_CUBE:
            _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
            // Cube maps use the call that takes a target, since the other one binds 2D textures.
            GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
            break;
        default:
            break;
    }
}

void UniformValue::setFloat(float value) {
    // The old callback goes first, while _type and the stored pointer still describe it; the other
    // setters keep the same order.
    releaseCallback();
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setInt(int value) {
    releaseCallback();
    _value.intValue = value;
    _type = Type::VALUE;
}

void UniformValue::setVec2(const GLfloat* values) {
    releaseCallback();
    // The size is that of the member, because sizeof(values) would measure a pointer. The caller
    // must supply at least that many floats, here and in the setters below.
    memcpy(_value.v2Value, values, sizeof(_value.v2Value));
    _type = Type::VALUE;
}

void UniformValue::setVec3(const GLfloat* values) {
    releaseCallback();
    memcpy(_value.v3Value, values, sizeof(_value.v3Value));
    _type = Type::VALUE;
}

void UniformValue::setVec4(const GLfloat* values) {
    releaseCallback();
    memcpy(_value.v4Value, values, sizeof(_value.v4Value));
    _type = Type::VALUE;
}

void UniformValue::setMat4(const GLfloat* values) {
    releaseCallback();
    memcpy(_value.matrixValue, values, sizeof(_value.matrixValue));
    _type = Type::VALUE;
}

void UniformValue::setFloatv(GLsizei size, const GLfloat* pointer) {
    releaseCallback();
    // Only the address is kept, so the array must outlive its use here, and changes made to it are
    // picked up by the next apply.
    _value.floatv.pointer = pointer;
    _value.floatv.size = size;
    _type = Type::POINTER;
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
    releaseCallback();
    // Records a bare GL name without holding any reference, so the caller must keep the texture
    // alive while this value may be applied.
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::setCallback(const Callback& callback) {
    releaseCallback();
    // Stores a copy on the heap, so the caller's object may go away after the call;
    // releaseCallback deletes the copy.
    _value.callback = new Callback(callback);
    _type = Type::CALLBACK_FN;
}

NS_CC_END
