/*
 * Declares a holder for the source of one vertex attribute, switched between pointer parameters
 * and a callback by its two setters and put into effect by apply(). The callback is owned through
 * a raw pointer, hence the hand-written copy operations and destructor.
 */
#pragma once

#include <GLES2/gl2.h>

#include <functional>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

struct VertexAttrib;

// The source of one vertex attribute: glVertexAttribPointer parameters or a callback. Disabled until one
// of them is set.
class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue();
    explicit VertexAttribValue(VertexAttrib* vertexAttrib);
    VertexAttribValue(const VertexAttribValue& other);
    VertexAttribValue& operator=(const VertexAttribValue& other);
    ~VertexAttribValue();

    void apply();

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer);
    void setCallback(const Callback& callback);

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    // Changes the target only; the stored source and the enabled state stay as they are.
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    void releaseCallback();
    void copyFrom(const VertexAttribValue& other);

    VertexAttrib* _vertexAttrib = nullptr;
    // Must be true only while _callback is set, since apply() calls through that pointer without
    // testing it.
    bool _useCallback = false;
    bool _enabled = false;

    struct Pointer {
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        GLvoid* pointer;
    };
    Pointer _pointer = {};
    Callback* _callback = nullptr;
};

NS_CC_END
