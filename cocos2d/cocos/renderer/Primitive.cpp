/*
 * Issues one GL draw call from vertex data and an optional index buffer. create retains both
 * buffers, the setters choose the range, and draw binds, draws and unbinds. The count starts at 0,
 * so draw renders nothing before setCount is called.
 */
#include "renderer/Primitive.h"

#include <cstdint>
#include <new>

#include "renderer/IndexBuffer.h"
#include "renderer/VertexData.h"

NS_CC_BEGIN

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, GLenum type) {
    auto* primitive = new (std::nothrow) Primitive();
    if (!primitive) return nullptr;
    // Either pointer may be null; the destructor gives these references back.
    CC_SAFE_RETAIN(verts);
    CC_SAFE_RETAIN(indices);
    primitive->_verts = verts;
    primitive->_indices = indices;
    primitive->_type = type;
    primitive->autorelease();
    return primitive;
}

Primitive::~Primitive() {
    CC_SAFE_RELEASE(_verts);
    CC_SAFE_RELEASE(_indices);
}

void Primitive::draw() {
    if (!_verts) return;
    _verts->use();
    if (_indices) {
        const GLenum type = _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_SHORT_16
                                ? GL_UNSIGNED_SHORT
                                : GL_UNSIGNED_INT;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // With an element buffer bound, GL reads this argument as a byte offset: start 6 with
        // two-byte indices gives 12.
        const uintptr_t offset = static_cast<uintptr_t>(_start) * _indices->getSizePerIndex();
        glDrawElements(_type, _count, type, reinterpret_cast<const GLvoid*>(offset));
    } else {
        glDrawArrays(_type, _start, _count);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

NS_CC_END
