/*
 * Declares a reference-counted draw call that pairs vertex and index buffers with a range and a GL
 * primitive type.
 */
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class VertexData;
class IndexBuffer;

// A draw call over GPU-resident vertex data, indexed when an index buffer is given.
class Primitive : public Ref {
public:
    static Primitive* create(VertexData* verts, IndexBuffer* indices, GLenum type);

    ~Primitive() override;

    void draw();

    // Start and count are measured in indices when there is an index buffer, otherwise in
    // vertices.
    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }
    GLenum getType() const { return _type; }

protected:
    Primitive() = default;

    VertexData* _verts = nullptr;
    IndexBuffer* _indices = nullptr;
    int _start = 0;
    int _count = 0;
    GLenum _type = GL_TRIANGLES;
};

NS_CC_END
