/*
 * Turns an array of quads into a triangles command by pairing its vertices with a shared index
 * list. init checks the quad count, calls reIndex when this command has not yet covered that many
 * indices, and hands the result to TrianglesCommand::init. The indices depend only on a quad's
 * position in the array, which is why one list can serve different commands.
 */
#include "renderer/QuadCommand.h"

#include <algorithm>

#include "base/Macros.h"

NS_CC_BEGIN

int QuadCommand::_indexCapacity = -1;
unsigned short* QuadCommand::_indices = nullptr;

QuadCommand::QuadCommand() = default;

QuadCommand::~QuadCommand() {
    for (unsigned short* indices : _ownedIndices) delete[] indices;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* shader,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv,
                       uint32_t flags) {
    if (quadCount < 0 || quadCount > MAX_QUADS) {
        CCLOGERROR("QuadCommand: %zd quads exceed the limit of %d; nothing is drawn", quadCount, MAX_QUADS);
        quadCount = 0;
    }
    const int indexCount = static_cast<int>(quadCount) * 6;
    if (_indexSize < indexCount) reIndex(indexCount);

    Triangles triangles;
    // The cast relies on a quad being four consecutive vertices.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
    triangles.vertCount = static_cast<int>(quadCount) * 4;
    triangles.indices = _indices;
    triangles.indexCount = indexCount;
    TrianglesCommand::init(globalOrder, textureID, shader, blendType, triangles, mv, flags);
}

void QuadCommand::reIndex(int indicesCount) {
    // The first allocation covers at least 2048 indices, which the growth below turns into 2560,
    // enough for 426 quads.
    if (_indexCapacity == -1 && indicesCount < 2048) indicesCount = 2048;

    if (indicesCount > _indexCapacity) {
        indicesCount = std::min(static_cast<int>(indicesCount * 1.25), 65536);
        // Commands of the current frame may still point at the old array, so it lives until this command
        // dies.
        _ownedIndices.push_back(_indices);
        _indices = new unsigned short[indicesCount];
        _indexCapacity = indicesCount;
    }

    // Quad 1, for example, becomes the triangles 4, 5, 6 and 7, 6, 5, which share the edge between
    // vertices 5 and 6.
    for (int i = 0; i < _indexCapacity / 6; ++i) {
        _indices[i * 6 + 0] = static_cast<unsigned short>(i * 4 + 0);
        _indices[i * 6 + 1] = static_cast<unsigned short>(i * 4 + 1);
        _indices[i * 6 + 2] = static_cast<unsigned short>(i * 4 + 2);
        _indices[i * 6 + 3] = static_cast<unsigned short>(i * 4 + 3);
        _indices[i * 6 + 4] = static_cast<unsigned short>(i * 4 + 2);
        _indices[i * 6 + 5] = static_cast<unsigned short>(i * 4 + 1);
    }
    _indexSize = indicesCount;
}

NS_CC_END
