/*
 * Sets up a group of vertex streams for drawing. setStream() files each stream under its attribute
 * location and holds a reference to its buffer; use() then enables those locations and points each
 * one at its buffer.
 */
#include "renderer/VertexData.h"

#include <cstdint>
#include <new>

#include "renderer/GLStateCache.h"
#include "renderer/VertexBuffer.h"

NS_CC_BEGIN

VertexData* VertexData::create() {
    auto* data = new (std::nothrow) VertexData();
    if (data) data->autorelease();
    return data;
}

VertexData::~VertexData() {
    for (auto& entry : _streams) entry.second.buffer->release();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream) {
    if (!buffer) return false;
    // Retained before the old buffer is released, because both may be the same object and
    // releasing first could destroy it.
    buffer->retain();
    auto it = _streams.find(stream.semantic);
    if (it != _streams.end()) {
        it->second.buffer->release();
        it->second = {buffer, stream};
        return true;
    }
    _streams[stream.semantic] = {buffer, stream};
    return true;
}

void VertexData::use() {
    uint32_t flags = 0;
    // One bit per location: streams at 0 and 2 give 1 | 4 = 5.
    for (auto& entry : _streams) flags |= 1u << entry.first;
    GL::enableVertexAttribs(flags);

    const VertexBuffer* lastBuffer = nullptr;
    for (auto& [location, attribute] : _streams) {
        // glVertexAttribPointer takes its buffer from the current binding, so neighbouring streams
        // in one buffer need a single bind.
        if (attribute.buffer != lastBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, attribute.buffer->getVBO());
            lastBuffer = attribute.buffer;
        }
        const VertexStreamAttribute& stream = attribute.stream;
        glVertexAttribPointer(static_cast<GLuint>(location), stream.size, stream.type,
                              stream.normalize ? GL_TRUE : GL_FALSE, attribute.buffer->getSizePerVertex(),
                              reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(stream.offset)));
    }
}

NS_CC_END
