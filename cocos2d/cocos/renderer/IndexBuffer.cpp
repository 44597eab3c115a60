/*
 * Creates index buffers on the GPU and fills them in ranges, leaving no element buffer bound after
 * each operation.
 */
#include "renderer/IndexBuffer.h"

#include <new>

NS_CC_BEGIN

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage) {
    auto* buffer = new (std::nothrow) IndexBuffer();
    if (buffer && buffer->init(type, number, usage)) {
        buffer->autorelease();
        return buffer;
    }
    delete buffer;
    return nullptr;
}

IndexBuffer::~IndexBuffer() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
}

bool IndexBuffer::init(IndexType type, int number, GLenum usage) {
    if (number <= 0) return false;
    _type = type;
    _indexNumber = number;
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    // Reserves storage without filling it: six 16-bit indices take 12 bytes, whose contents are
    // undefined until updateIndices writes them.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSizePerIndex()) * number, nullptr,
                 usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
    // Both count and begin are in indices, not bytes. In a buffer of 6, begin 4 with count 2 fits
    // and writes 4 bytes at offset 8, while count 3 is refused.
    if (count <= 0 || !indices || begin < 0 || begin + count > _indexNumber) return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(begin) * getSizePerIndex(),
                    static_cast<GLsizeiptr>(count) * getSizePerIndex(), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

NS_CC_END
