#pragma once

#include "game/view/canvas/KDMesh.h"

// Two triangles over a rectangle; the texture spans it once unless the coordinates are changed.
class QuadMesh : public KDMesh {
public:
    QuadMesh();

    // A square of the given side centred on (x, y).
    void updateVerticesCentered(float x, float y, float size);
    // The rectangle from (x, y), turned by angle degrees about its centre.
    void updateVertices(float x, float y, float w, float h, float angle);
    void updateUVCoords(float minU, float minV, float maxU, float maxV);
};
