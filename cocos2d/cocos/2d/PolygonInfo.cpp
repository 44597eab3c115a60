/*
 * Manages the arrays behind a sprite's triangle mesh, which are either borrowed or owned.
 * isVertsOwner decides whether they are deleted, so each setter releases the old arrays under the
 * old flag before changing flag and pointers. Copying allocates fresh arrays, whatever the
 * source's ownership.
 */
#include "2d/PolygonInfo.h"

#include <algorithm>

NS_CC_BEGIN

namespace {

// Two triangles sharing the edge between vertices 1 and 2. All quad meshes point at this one
// array, so it must never be deleted or modified through them.
unsigned short s_quadIndices[] = {0, 1, 2, 3, 2, 1};

}  // namespace

PolygonInfo::PolygonInfo() = default;

PolygonInfo::PolygonInfo(const PolygonInfo& other) {
    copyFrom(other);
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    if (this == &other) return *this;
    releaseVertsAndIndices();
    copyFrom(other);
    return *this;
}

PolygonInfo::~PolygonInfo() {
    releaseVertsAndIndices();
}

void PolygonInfo::copyFrom(const PolygonInfo& other) {
    filename = other.filename;
    rect = other.rect;
    // A negative count becomes 0, as new[] cannot take one.
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    triangles.verts = new V3F_C4B_T2F[vertCount];
    triangles.indices = new unsigned short[indexCount];
    if (other.triangles.verts) std::copy_n(other.triangles.verts, vertCount, triangles.verts);
    if (other.triangles.indices) std::copy_n(other.triangles.indices, indexCount, triangles.indices);
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
    isVertsOwner = true;
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
    triangles.indices = s_quadIndices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other) {
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles = other;
}

void PolygonInfo::setOwnedTriangles(const TrianglesCommand::Triangles& other) {
    releaseVertsAndIndices();
    isVertsOwner = true;
    triangles = other;
}

void PolygonInfo::releaseVertsAndIndices() {
    // Borrowed arrays are left alone, and the counts are not reset.
    if (!isVertsOwner) return;
    delete[] triangles.verts;
    delete[] triangles.indices;
    triangles.verts = nullptr;
    triangles.indices = nullptr;
}

NS_CC_END
