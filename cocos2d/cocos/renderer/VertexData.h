#pragma once

#include <GLES2/gl2.h>

#include <map>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class VertexBuffer;

// Where one vertex attribute lives inside a vertex buffer.
struct VertexStreamAttribute {
    int offset = 0;
    int semantic = 0;  // attribute location
    GLenum type = GL_FLOAT;
    int size = 0;
    bool normalize = false;
};

// Vertex attribute streams by location, each in some vertex buffer.
class VertexData : public Ref {
public:
    static VertexData* create();

    ~VertexData() override;

    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    int getStreamCount() const { return static_cast<int>(_streams.size()); }

    void use();

protected:
    VertexData() = default;

    struct BufferAttribute {
        VertexBuffer* buffer;
        VertexStreamAttribute stream;
    };
    std::map<int, BufferAttribute> _streams;
};

NS_CC_END
