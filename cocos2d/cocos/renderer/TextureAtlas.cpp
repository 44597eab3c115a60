/*
 * Keeps an array of textured quads in memory and draws runs of them with one indexed GL call.
 * Edits change the array and set a dirty flag; the next draw copies the used quads to the vertex
 * buffer and clears it. Indices depend on capacity alone, so they are rebuilt when capacity is set
 * or changed, not when quads move. Where vertex array objects are supported the attribute setup is
 * recorded once, otherwise it is repeated for each draw. The quad total never exceeds the
 * capacity, and range checks refuse edits or draws that would break this.
 */
#include "renderer/TextureAtlas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLExtensionProcs.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

NS_CC_BEGIN

namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kQuadIndexBytes = 6 * sizeof(GLushort);

// While a buffer is bound, GL reads its pointer arguments as byte offsets into that buffer.
const GLvoid* bufferOffset(size_t bytes) {
    return reinterpret_cast<const GLvoid*>(bytes);
}

// The vertex buffer must already be bound to GL_ARRAY_BUFFER, since GL stores that binding with
// each pointer. Colour bytes are normalised, so 255 reaches the shader as 1.0.
void setVertexAttribPointers() {
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          bufferOffset(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(V3F_C4B_T2F, texCoords)));
}

bool supportsVAO() {
    return Configuration::getInstance()->supportsShareableVAO();
}

// Grows or shrinks an array keeping its contents; the added part is zeroed. Null on failure, with the
// old array left as it was.
template <typename T>
T* resizeArray(T* array, size_t oldCount, size_t newCount) {
    // realloc with size 0 behaves differently between C libraries, so the array is freed
    // explicitly. Null then means success, and callers must look at the new count to tell it from
    // a failure.
    if (newCount == 0) {
        free(array);
        return nullptr;
    }
    auto* grown = static_cast<T*>(realloc(array, newCount * sizeof(T)));
    if (!grown) return nullptr;
    if (newCount > oldCount)
        memset(static_cast<void*>(grown + oldCount), 0, (newCount - oldCount) * sizeof(T));
    return grown;
}

}  // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    freeArrays();
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (supportsVAO() && _VAOname) {
        glext::deleteVertexArraysOES(1, &_VAOname);
        GL::bindVAO(0);
    }
    CC_SAFE_RELEASE(_texture);
}

// Clearing the pointers lets this run repeatedly, as it does from initialisation, failure paths
// and the destructor.
void TextureAtlas::freeArrays() {
    free(_quads);
    free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

std::string TextureAtlas::getDescription() const {
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return buffer;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

// The caller may write through the pointer, so the quads count as changed from here on. Ask again
// after a draw or a resize: a draw clears the flag, and a resize may move the array.
V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    _dirty = true;
    return _quads;
}

bool TextureAtlas::isPossibleCapacity(const char* operation, ssize_t capacity) {
    if (capacity >= 0 && capacity <= MAX_CAPACITY) return true;
    log("%s: capacity %ld refused (0 to %ld quads)", operation, static_cast<long>(capacity),
        static_cast<long>(MAX_CAPACITY));
    return false;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity) {
    if (!isPossibleCapacity("TextureAtlas", capacity)) return false;
    _totalQuads = 0;
    _capacity = capacity;
    // Retained before the old one is released, in case both are the same texture. Null is accepted
    // and drawn as texture 0.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;

    freeArrays();
    const size_t count = static_cast<size_t>(capacity);
    // A capacity of 0 still allocates one element, so a null result can be read as a failed
    // allocation.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(calloc(count ? count : 1, kQuadBytes));
    _indices = static_cast<GLushort*>(calloc(count ? count * 6 : 1, sizeof(GLushort)));
    if (!_quads || !_indices) {
        freeArrays();
        CC_SAFE_RELEASE_NULL(_texture);
        _capacity = 0;
        return false;
    }
    // Must precede the buffer setup, which uploads these indices.
    setupIndices();
    if (supportsVAO()) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
    _dirty = true;
    return true;
}

void TextureAtlas::setupIndices() {
    // Quad i is drawn from vertices 4i..4i+3 as two triangles; the vertex numbers are 16-bit.
    for (ssize_t i = 0; i < _capacity; ++i) {
        GLushort* quad = _indices + i * 6;
        // Quad 2 has base 8 and indices 8, 9, 10, 11, 10, 9. The highest number 16 bits can hold,
        // 65535, is the last vertex of quad 16383.
        const auto base = static_cast<GLushort>(i * 4);
        quad[0] = base;
        quad[1] = static_cast<GLushort>(base + 1);
        quad[2] = static_cast<GLushort>(base + 2);
        quad[3] = static_cast<GLushort>(base + 3);
        quad[4] = static_cast<GLushort>(base + 2);
        quad[5] = static_cast<GLushort>(base + 1);
    }
}

void TextureAtlas::setupVBOAndVAO() {
    glext::genVertexArraysOES(1, &_VAOname);
    // From here until it is unbound, the vertex array object records the enabled attributes, their
    // pointers and the index buffer binding.
    GL::bindVAO(_VAOname);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    setVertexAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * _capacity), _indices,
                 GL_STATIC_DRAW);

    // Unbind this first. Clearing the index buffer while the object is still bound would erase
    // that binding from it.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::setupVBO() {
    glGenBuffers(2, _buffersVBO);
    mapBuffers();
}

void TextureAtlas::mapBuffers() {
    // Keeps the index binding below out of whichever vertex array object was bound. Storage is
    // replaced under the same buffer names, so after a resize the atlas's own object still refers
    // to them.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * _capacity), _indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool TextureAtlas::checkRange(const char* operation, ssize_t first, ssize_t count, ssize_t limit) const {
    // Comparing count with limit - first avoids overflow in first + count. With limit 5, first 3
    // and count 2 pass, while first 4 and count 2 fail. A count of 0 at first == limit passes,
    // which lets insertQuad append.
    if (first >= 0 && count >= 0 && first <= limit && count <= limit - first) return true;
    log("TextureAtlas::%s: quads %ld..%ld are outside 0..%ld; refused", operation, static_cast<long>(first),
        static_cast<long>(first + count), static_cast<long>(limit));
    return false;
}

void TextureAtlas::updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
    if (!quad || !checkRange("updateQuad", index, 1, _capacity)) return;
    // The limit is the capacity, so writing past the total extends it. Updating index 5 when 3
    // quads are in use makes the total 6, and quads 3 and 4 are drawn with whatever they hold.
    if (index + 1 > _totalQuads) _totalQuads = index + 1;
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
    if (!quad || !checkRange("insertQuad", index, 0, _totalQuads)) return;
    if (!checkRange("insertQuad", _totalQuads, 1, _capacity)) return;
    const ssize_t moving = _totalQuads - index;
    // The ranges overlap, hence memmove. With 5 quads and index 2, quads 2 to 4 move to 3 to 5.
    if (moving > 0) memmove(_quads + index + 1, _quads + index, kQuadBytes * moving);
    ++_totalQuads;
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index) {
    if (!checkRange("removeQuadAtIndex", index, 1, _totalQuads)) return;
    const ssize_t moving = _totalQuads - index - 1;
    // With 5 quads and index 2, quads 3 and 4 move down by one. The old last slot keeps its bytes
    // but lies beyond the total and is not drawn.
    if (moving > 0) memmove(_quads + index, _quads + index + 1, kQuadBytes * moving);
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount) {
    // Checks the resulting total, so a negative amount works as long as the total does not drop
    // below 0.
    if (!checkRange("increaseTotalQuadsWith", 0, _totalQuads + amount, _capacity)) return;
    _totalQuads += amount;
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity) {
    if (!isPossibleCapacity("TextureAtlas::resizeCapacity", newCapacity)) return false;
    if (newCapacity == _capacity) return true;

    const auto oldCount = static_cast<size_t>(_capacity);
    const auto newCount = static_cast<size_t>(newCapacity);
    // Shrinking discards the quads beyond the new capacity.
    if (_totalQuads > newCapacity) _totalQuads = newCapacity;
    _capacity = newCapacity;

    auto* quads = resizeArray(_quads, oldCount, newCount);
    // Stored at once, because a successful realloc has already given up the old block. On failure
    // the old pointer stays in place so that freeArrays can release it.
    if (quads || newCount == 0) _quads = quads;
    auto* indices = resizeArray(_indices, oldCount * 6, newCount * 6);
    if (indices || newCount == 0) _indices = indices;
    // One array without the other is unusable, so a failure of either leaves an empty atlas with
    // capacity 0.
    if (newCount > 0 && (!quads || !indices)) {
        freeArrays();
        _totalQuads = 0;
        _capacity = 0;
        return false;
    }
    setupIndices();
    // The GL buffers still have the old size and must be given storage for the new capacity before
    // the next draw.
    mapBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() {
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start) {
    if (numberOfQuads == 0) return;
    if (!checkRange("drawNumberOfQuads", start, numberOfQuads, _totalQuads)) return;

    GL::bindTexture2D(_texture ? _texture->getName() : 0);
    const auto indexCount = static_cast<GLsizei>(numberOfQuads * 6);
    // Each quad owns 6 two-byte indices, so starting at quad 2 skips 24 bytes.
    const GLvoid* firstIndex = bufferOffset(static_cast<size_t>(start) * kQuadIndexBytes);
    // Covers all used quads, not just the range being drawn. That is why a partial draw may clear
    // the dirty flag.
    const auto usedBytes = static_cast<GLsizeiptr>(kQuadBytes * _totalQuads);

    if (supportsVAO()) {
        if (_dirty) {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Orphan the old storage so the driver need not wait for draws still reading it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), nullptr,
                         GL_DYNAMIC_DRAW);
            void* mapped = glext::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (mapped) {
                memcpy(mapped, _quads, usedBytes);
                glext::unmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                // Mapping can fail and return null; the same bytes are then copied by GL itself.
                glBufferSubData(GL_ARRAY_BUFFER, 0, usedBytes, _quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        GL::bindVAO(_VAOname);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, usedBytes, _quads);
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        // Without a vertex array object other drawing may have changed these pointers, so they are
        // set again while the atlas's vertex buffer is bound.
        setVertexAttribPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    Renderer* renderer = Director::getInstance()->getRenderer();
    // Adds this draw to the renderer's counts. Vertices are counted by index, 6 for each quad,
    // rather than by the 4 stored.
    if (renderer) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(indexCount);
    }
}

NS_CC_END
