/*
 * Declares a reference-counted GL vertex buffer, obtained from create() and then filled through
 * updateVertices().
 */
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// A GL array buffer of fixed-size vertices.
class VertexBuffer : public Ref {
public:
    // The result is autoreleased, so a caller that keeps it must retain it.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    ~VertexBuffer() override;

    // Counts in vertices, not bytes.
    bool updateVertices(const void* verts, int count, int begin);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    GLuint getVBO() const { return _vbo; }

protected:
    VertexBuffer() = default;
    bool init(int sizePerVertex, int vertexNumber, GLenum usage);

    GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
};

NS_CC_END
