/*
 * Resolves OpenGL ES extension functions through EGL at run time and wraps each in a function that
 * tolerates a null pointer. Every wrapper reads one shared table, filled on the first call to any
 * of them, and falls back to a harmless result when its entry is null.
 */
#include "platform/linux/GLExtensionProcs.h"

#include <EGL/egl.h>

NS_CC_BEGIN

namespace glext {

namespace {

struct Procs {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays;
    PFNGLMAPBUFFEROESPROC mapBuffer;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer;
};

template <typename T>
T lookUp(const char* name) {
    return reinterpret_cast<T>(eglGetProcAddress(name));
}

// The function-local static is initialised once, even with several threads, so an entry found null
// on the first call stays null for the rest of the run.
const Procs& procs() {
    static const Procs table = {
        lookUp<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES"),
        lookUp<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES"),
        lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES"),
        lookUp<PFNGLMAPBUFFEROESPROC>("glMapBufferOES"),
        lookUp<PFNGLUNMAPBUFFEROESPROC>("glUnmapBufferOES"),
    };
    return table;
}

}  // namespace

void genVertexArraysOES(GLsizei n, GLuint* arrays) {
    if (procs().genVertexArrays) {
        procs().genVertexArrays(n, arrays);
        return;
    }
    // Zero is the name of no vertex array object, so the caller never reads uninitialised names.
    for (GLsizei i = 0; i < n; ++i) arrays[i] = 0;
}

void bindVertexArrayOES(GLuint array) {
    if (procs().bindVertexArray) procs().bindVertexArray(array);
}

void deleteVertexArraysOES(GLsizei n, const GLuint* arrays) {
    if (procs().deleteVertexArrays) procs().deleteVertexArrays(n, arrays);
}

void* mapBufferOES(GLenum target, GLenum access) {
    return procs().mapBuffer ? procs().mapBuffer(target, access) : nullptr;
}

GLboolean unmapBufferOES(GLenum target) {
    return procs().unmapBuffer ? procs().unmapBuffer(target) : GL_FALSE;
}

}  // namespace glext

NS_CC_END
