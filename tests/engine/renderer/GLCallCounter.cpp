/*
 * Defines GLES entry points inside the test binary, so that calls to them are tallied by name and
 * then passed to the driver's own function. Each wrapper expands CC_FORWARD, which looks up the
 * driver symbol on first use, records the call and then makes it. Counts go to the counter that
 * s_active points at; with none alive, calls are only forwarded. Counters form a stack through
 * _previous, so they must be destroyed in reverse order of construction, as locals in nested
 * scopes are.
 */
#include "GLCallCounter.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdio>

namespace {
GLCallCounter* s_active = nullptr;

// RTLD_NEXT starts the search after the object holding this code, so the lookup passes over the
// wrapper of the same name; finding the wrapper itself would make it call itself without end. A
// missing symbol aborts, because there would be nothing to forward to.
template <typename Fn>
Fn real(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        fprintf(stderr, "GLCallCounter: no driver entry point %s\n", name);
        abort();
    }
    return reinterpret_cast<Fn>(symbol);
}

// GL_BLEND gives "glEnable(0x0BE2)": four upper-case hex digits with leading zeros, which a lookup
// must spell exactly.
std::string withCap(const char* name, GLenum cap) {
    char text[64];
    snprintf(text, sizeof(text), "%s(0x%04X)", name, cap);
    return text;
}
}  // namespace

// While a nested counter lives, it alone receives counts; the outer one resumes afterwards and
// does not get the inner calls added.
GLCallCounter::GLCallCounter() : _previous(s_active) {
    s_active = this;
}

GLCallCounter::~GLCallCounter() {
    s_active = _previous;
}

// Uses find because the map is const here and a name that was never called has no entry; such a
// name reads as 0.
int GLCallCounter::operator[](const std::string& name) const {
    auto it = _counts.find(name);
    return it == _counts.end() ? 0 : it->second;
}

int GLCallCounter::total() const {
    int sum = 0;
    for (const auto& entry : _counts) {
        // A key with a bracket is the second entry for a call already counted under its plain
        // name, so one glEnable adds 1 to the total, not 2.
        if (entry.first.find('(') == std::string::npos) sum += entry.second;
    }
    return sum;
}

void GLCallCounter::record(const std::string& name) {
    if (s_active) s_active->_counts[name]++;
}

// The signature argument brings its own parentheses, so its commas stay within one macro argument.
// The static pointer is separate in each wrapper. The return type is fixed to void, so an entry
// point that returns a value cannot use this macro. It expands to several statements and needs a
// braced body around it.
#define CC_FORWARD(name, signature, ...)                        \
    static auto fn = real<void(GL_APIENTRY*) signature>(#name); \
    GLCallCounter::record(#name);                               \
    fn(__VA_ARGS__)

extern "C" {

GL_APICALL void GL_APIENTRY glUseProgram(GLuint program) {
    CC_FORWARD(glUseProgram, (GLuint), program);
}

GL_APICALL void GL_APIENTRY glBindTexture(GLenum target, GLuint texture) {
    CC_FORWARD(glBindTexture, (GLenum, GLuint), target, texture);
}

GL_APICALL void GL_APIENTRY glActiveTexture(GLenum texture) {
    CC_FORWARD(glActiveTexture, (GLenum), texture);
}

GL_APICALL void GL_APIENTRY glEnable(GLenum cap) {
    // Adds the per-capability key; the macro below adds the plain key for the same call.
    GLCallCounter::record(withCap("glEnable", cap));
    CC_FORWARD(glEnable, (GLenum), cap);
}

GL_APICALL void GL_APIENTRY glDisable(GLenum cap) {
    GLCallCounter::record(withCap("glDisable", cap));
    CC_FORWARD(glDisable, (GLenum), cap);
}

GL_APICALL void GL_APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    CC_FORWARD(glBlendFunc, (GLenum, GLenum), sfactor, dfactor);
}

GL_APICALL void GL_APIENTRY glDepthMask(GLboolean flag) {
    CC_FORWARD(glDepthMask, (GLboolean), flag);
}

GL_APICALL void GL_APIENTRY glDepthFunc(GLenum func) {
    CC_FORWARD(glDepthFunc, (GLenum), func);
}

GL_APICALL void GL_APIENTRY glCullFace(GLenum mode) {
    CC_FORWARD(glCullFace, (GLenum), mode);
}

GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    CC_FORWARD(glEnableVertexAttribArray, (GLuint), index);
}

GL_APICALL void GL_APIENTRY glDisableVertexAttribArray(GLuint index) {
    CC_FORWARD(glDisableVertexAttribArray, (GLuint), index);
}

GL_APICALL void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    CC_FORWARD(glUniform1i, (GLint, GLint), location, v0);
}

GL_APICALL void GL_APIENTRY glUniform1f(GLint location, GLfloat v0) {
    CC_FORWARD(glUniform1f, (GLint, GLfloat), location, v0);
}

GL_APICALL void GL_APIENTRY glUniform2f(GLint location, GLfloat v0, GLfloat v1) {
    CC_FORWARD(glUniform2f, (GLint, GLfloat, GLfloat), location, v0, v1);
}

GL_APICALL void GL_APIENTRY glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {
    CC_FORWARD(glUniform3f, (GLint, GLfloat, GLfloat, GLfloat), location, v0, v1, v2);
}

GL_APICALL void GL_APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    CC_FORWARD(glUniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat), location, v0, v1, v2, v3);
}

// One call counts as 1 whatever count is, so an array of matrices weighs no more than a single
// one.
GL_APICALL void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    CC_FORWARD(glUniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*), location, count, transpose,
               value);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    CC_FORWARD(glDrawElements, (GLenum, GLsizei, GLenum, const void*), mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    CC_FORWARD(glBufferData, (GLenum, GLsizeiptr, const void*, GLenum), target, size, data, usage);
}

GL_APICALL void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                            const void* data) {
    CC_FORWARD(glBufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*), target, offset, size, data);
}

GL_APICALL void GL_APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    CC_FORWARD(glTexParameteri, (GLenum, GLenum, GLint), target, pname, param);
}

GL_APICALL void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                         GLsizei height, GLint border, GLenum format, GLenum type,
                                         const void* pixels) {
    CC_FORWARD(glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*),
               target, level, internalformat, width, height, border, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer) {
    CC_FORWARD(glBindBuffer, (GLenum, GLuint), target, buffer);
}

GL_APICALL void GL_APIENTRY glFramebufferRenderbuffer(GLenum target, GLenum attachment,
                                                      GLenum renderbuffertarget, GLuint renderbuffer) {
    CC_FORWARD(glFramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint), target, attachment,
               renderbuffertarget, renderbuffer);
}

GL_APICALL void GL_APIENTRY glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                                   GLuint texture, GLint level) {
    CC_FORWARD(glFramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint), target, attachment, textarget,
               texture, level);
}

}  // extern "C"
