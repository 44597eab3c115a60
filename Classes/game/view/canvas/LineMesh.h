#pragma once

#include "game/view/canvas/KDMesh.h"

// A thick segment as three quads: start cap, body and end cap. The caps take the left and right
// halves of a round brush image and the body its middle column, so the segment gets round ends.
class LineMesh : public KDMesh {
public:
    LineMesh();

    void updateVertices(float x0, float y0, float x1, float y1, float width);
};
