/*
 * Declares a reference-counted owner of one GL index buffer whose index width and capacity are
 * fixed at creation. create returns an autoreleased object, or null on failure, so a caller that
 * keeps it must retain it.
 */
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// A GL element array buffer of 16-bit or 32-bit indices.
class IndexBuffer : public Ref {
public:
    enum class IndexType { INDEX_TYPE_SHORT_16 = 0, INDEX_TYPE_UINT_32 = 1 };

    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    ~IndexBuffer() override;

    bool updateIndices(const void* indices, int count, int begin);

    IndexType getType() const { return _type; }
    // Bytes per index, used to turn index counts into byte sizes and offsets.
    int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_SHORT_16 ? 2 : 4; }
    int getIndexNumber() const { return _indexNumber; }
    GLuint getVBO() const { return _vbo; }

protected:
    IndexBuffer() = default;
    bool init(IndexType type, int number, GLenum usage);

    GLuint _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
};

NS_CC_END
