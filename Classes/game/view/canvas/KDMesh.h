#pragma once

#include <cstdint>
#include <vector>

// One vertex of the drawing meshes: 16 bytes, drawn straight from client memory (attribute 0 the
// position, attribute 2 the texture coordinates at offset 8).
struct KDVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
};
static_assert(sizeof(KDVertex) == 16, "the surface draws vertices with a stride of 16 bytes");

// A scratch shape: vertices and 16-bit indices that a batch copies.
class KDMesh {
public:
    virtual ~KDMesh() = default;

    const std::vector<KDVertex>& getVertices() const { return m_vertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }
    bool isChanged() const { return m_changed; }

protected:
    std::vector<KDVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    bool m_changed = false;
};
