#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// OpenGL ES extension entry points that the GL library does not export as symbols. They are looked up
// from the display layer on first use; when the driver lacks one, the call does nothing (and the
// map call returns null), so callers check Configuration's support flags first.
namespace glext {

void genVertexArraysOES(GLsizei n, GLuint* arrays);
void bindVertexArrayOES(GLuint array);
void deleteVertexArraysOES(GLsizei n, const GLuint* arrays);
void* mapBufferOES(GLenum target, GLenum access);
GLboolean unmapBufferOES(GLenum target);

}  // namespace glext

NS_CC_END
