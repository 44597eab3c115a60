/*
 * Live recorders form a stack linked through _previous, with s_active at its top, and the
 * interposed glTexSubImage2D reports to the top one alone.
 */
#include "TexSubImageRecorder.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {
TexSubImageRecorder* s_active = nullptr;
}  // namespace

TexSubImageRecorder::TexSubImageRecorder() : _previous(s_active) {
    s_active = this;
}

TexSubImageRecorder::~TexSubImageRecorder() {
    // Nested recorders must be destroyed in reverse order of creation, or s_active would point at
    // the wrong one.
    s_active = _previous;
}

void TexSubImageRecorder::record(const TexSubImageCall& call) {
    if (s_active) s_active->_calls.push_back(call);
}

extern "C" GL_APICALL void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                       GLsizei width, GLsizei height, GLenum format, GLenum type,
                                                       const void* pixels) {
    using Fn = void(GL_APIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
    // RTLD_NEXT searches past this definition; finding this one again would recurse. The lookup
    // runs once.
    static auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glTexSubImage2D"));
    if (!real) {
        fprintf(stderr, "TexSubImageRecorder: no driver entry point glTexSubImage2D\n");
        abort();
    }
    TexSubImageRecorder::record({xoffset, yoffset, width, height});
    real(target, level, xoffset, yoffset, width, height, format, type, pixels);
}
