#pragma once

#include <sys/types.h>

#include <vector>

#include "renderer/TrianglesCommand.h"

NS_CC_BEGIN

// A triangles command over quads; all quad commands share one index array that grows as needed.
class QuadCommand : public TrianglesCommand {
public:
    // The shared index array is limited to 16-bit vertex numbers: 65,536 indices, 6 per quad.
    static constexpr int MAX_QUADS = 65536 / 6;

    QuadCommand();
    ~QuadCommand() override;

    // More than MAX_QUADS quads cannot be indexed; such a command is refused (logged) and draws nothing.
    void init(float globalOrder, GLuint textureID, GLProgramState* shader, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);

    int getIndexSize() const { return _indexSize; }
    static int getSharedIndexCapacity() { return _indexCapacity; }
    static const unsigned short* getSharedIndices() { return _indices; }

protected:
    void reIndex(int indicesCount);

    int _indexSize = -1;
    std::vector<unsigned short*> _ownedIndices;

    static int _indexCapacity;
    static unsigned short* _indices;
};

NS_CC_END
