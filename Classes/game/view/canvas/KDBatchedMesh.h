#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/view/canvas/KDMesh.h"

// The shapes of one frame merged into one vertex and index array, drawn with one glDrawElements.
class KDBatchedMesh {
public:
    // 16-bit indices address at most this many vertices.
    static constexpr size_t kMaxVertices = 65536;

    void addMesh(const KDMesh* mesh);
    // Whether the mesh still fits under the 16-bit index limit.
    bool canAdd(const KDMesh* mesh) const;
    void clear();
    int getMeshCount() const { return m_meshCount; }

    // Position only (attribute 0).
    void draw() const;
    // Position and texture coordinates (attributes 0 and 2).
    void drawTextured() const;
    // Draws the triangles in the opposite order.
    void reverse();

    const std::vector<KDVertex>& getVertices() const { return m_vertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }

private:
    void drawElements() const;

    std::vector<KDVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    int m_meshCount = 0;
    bool m_changed = false;
};
