/*
 * Creates a GL array buffer whose size is fixed at creation, and fills ranges of it later.
 * create() reserves the storage through init(), and updateVertices() writes whole vertices into
 * it. Both leave GL_ARRAY_BUFFER bound to 0.
 */
#include "renderer/VertexBuffer.h"

#include <new>

NS_CC_BEGIN

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage) {
    auto* buffer = new (std::nothrow) VertexBuffer();
    if (buffer && buffer->init(sizePerVertex, vertexNumber, usage)) {
        buffer->autorelease();
        return buffer;
    }
    delete buffer;
    return nullptr;
}

VertexBuffer::~VertexBuffer() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage) {
    if (sizePerVertex <= 0 || vertexNumber <= 0) return false;
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // A null data pointer reserves the bytes without filling them, so the contents are undefined
    // until updateVertices() writes them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexNumber, nullptr, usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool VertexBuffer::updateVertices(const void* verts, int count, int begin) {
    if (count <= 0 || !verts || begin < 0 || begin + count > _vertexNumber) return false;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // With 24-byte vertices, begin 10 and count 5 write 120 bytes from byte 240.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin) * _sizePerVertex,
                    static_cast<GLsizeiptr>(count) * _sizePerVertex, verts);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

NS_CC_END
