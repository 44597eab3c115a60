/*
 * Builds the geometry of a thick segment. The constructor fixes texture coordinates and indices
 * once, and each update only moves the eight vertices, taken as four cross pairs from start to
 * end.
 */
#include "game/view/canvas/LineMesh.h"

#include <cmath>

LineMesh::LineMesh() {
    m_vertices.resize(8);
    // The two inner pairs share u = 0.5, so the body between them samples one column.
    const float uv[8][2] = {{0, 0}, {0, 1}, {0.5f, 0}, {0.5f, 1}, {0.5f, 0}, {0.5f, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 8; ++i) {
        m_vertices[i].u = uv[i][0];
        m_vertices[i].v = uv[i][1];
    }
    m_indices = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
}

void LineMesh::updateVertices(float x0, float y0, float x1, float y1, float width) {
    const float half = width / 2;
    float dx = x1 - x0;
    float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment of no length still gets its two caps, facing along x.
    if (length > 0) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1;
        dy = 0;
    }
    const float mx = dy;
    const float my = -dx;
    // Same order as the texture table: from (0, 0) to (10, 0) at width 4, vertex 0 is (-2, -2) and
    // vertex 7 is (12, 2).
    const float points[8][2] = {
        {x0 - half * dx + half * mx, y0 - half * dy + half * my},
        {x0 - half * dx - half * mx, y0 - half * dy - half * my},
        {x0 + half * mx, y0 + half * my},
        {x0 - half * mx, y0 - half * my},
        {x1 + half * mx, y1 + half * my},
        {x1 - half * mx, y1 - half * my},
        {x1 + half * dx + half * mx, y1 + half * dy + half * my},
        {x1 + half * dx - half * mx, y1 + half * dy - half * my},
    };
    for (int i = 0; i < 8; ++i) {
        m_vertices[i].x = points[i][0];
        m_vertices[i].y = points[i][1];
    }
    m_changed = true;
}
