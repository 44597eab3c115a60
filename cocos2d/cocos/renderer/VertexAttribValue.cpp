/*
 * Feeds one vertex attribute to GL, either from stored pointer parameters or by running a
 * callback. Each setter drops the old callback first, so the last setter called decides what
 * apply() does. The object owns its heap-allocated callback, and a copy gets its own.
 */
#include "renderer/VertexAttribValue.h"

#include "renderer/GLProgram.h"

NS_CC_BEGIN

VertexAttribValue::VertexAttribValue() = default;

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {}

VertexAttribValue::VertexAttribValue(const VertexAttribValue& other) {
    copyFrom(other);
}

VertexAttribValue& VertexAttribValue::operator=(const VertexAttribValue& other) {
    if (this == &other) return *this;
    releaseCallback();
    copyFrom(other);
    return *this;
}

VertexAttribValue::~VertexAttribValue() {
    releaseCallback();
}

// Overwrites _callback without freeing it, so an object that may already hold one must call
// releaseCallback() first, as operator= does.
void VertexAttribValue::copyFrom(const VertexAttribValue& other) {
    _vertexAttrib = other._vertexAttrib;
    _useCallback = other._useCallback;
    _enabled = other._enabled;
    _pointer = other._pointer;
    _callback = other._callback ? new Callback(*other._callback) : nullptr;
}

void VertexAttribValue::releaseCallback() {
    delete _callback;
    _callback = nullptr;
    _useCallback = false;
}

void VertexAttribValue::apply() {
    if (!_enabled || !_vertexAttrib) return;
    if (_useCallback) {
        (*_callback)(_vertexAttrib);
        return;
    }
    // The pointer is read relative to the buffer bound to GL_ARRAY_BUFFER at this moment; with
    // none bound it is a client memory address.
    glVertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized,
                          _pointer.stride, _pointer.pointer);
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   GLvoid* pointer) {
    releaseCallback();
    _pointer = {size, type, normalized, stride, pointer};
    _enabled = true;
}

void VertexAttribValue::setCallback(const Callback& callback) {
    releaseCallback();
    _callback = new Callback(callback);
    _useCallback = true;
    _enabled = true;
}

NS_CC_END
