/*
 * Fills a four-vertex rectangle whose positions and texture coordinates change separately. Both
 * tables list corners in the order the constructor's indices expect, and each update marks the
 * mesh changed.
 */
#include "game/view/canvas/QuadMesh.h"

#include <cmath>

QuadMesh::QuadMesh() {
    m_vertices.resize(4);
    updateUVCoords(0, 0, 1, 1);
    m_indices = {0, 1, 2, 2, 1, 3};
}

void QuadMesh::updateVerticesCentered(float x, float y, float size) {
    const float half = size / 2;
    updateVertices(x - half, y - half, size, size, 0);
}

void QuadMesh::updateVertices(float x, float y, float w, float h, float angle) {
    const float corners[4][2] = {{x, y}, {x, y + h}, {x + w, y}, {x + w, y + h}};
    const float radians = angle * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float cx = x + w / 2;
    const float cy = y + h / 2;
    for (int i = 0; i < 4; ++i) {
        float px = corners[i][0];
        float py = corners[i][1];
        // Turns the corner about the centre: at 90 degrees with x = 0, y = 0, w = 4, h = 2, corner
        // (0, 0) becomes (3, -1). An angle of 0 leaves corners exact.
        if (angle != 0) {
            const float dx = px - cx;
            const float dy = py - cy;
            px = cx + dx * c - dy * s;
            py = cy + dx * s + dy * c;
        }
        m_vertices[i].x = px;
        m_vertices[i].y = py;
    }
    m_changed = true;
}

void QuadMesh::updateUVCoords(float minU, float minV, float maxU, float maxV) {
    const float uv[4][2] = {{minU, minV}, {minU, maxV}, {maxU, minV}, {maxU, maxV}};
    for (int i = 0; i < 4; ++i) {
        m_vertices[i].u = uv[i][0];
        m_vertices[i].v = uv[i][1];
    }
    m_changed = true;
}
