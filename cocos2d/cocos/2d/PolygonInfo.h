#pragma once

#include <string>

#include "base/Types.h"
#include "math/Rect.h"
#include "platform/PlatformMacros.h"
#include "renderer/TrianglesCommand.h"

NS_CC_BEGIN

// The triangle mesh a sprite draws. By default it points at the sprite's own quad with the shared quad
// index list (not owned); a mesh copied from a sprite frame owns its arrays. Copies always own theirs.
class PolygonInfo {
public:
    PolygonInfo();
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Points at the four vertices of the quad (top-left, bottom-left, top-right, bottom-right).
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Takes the pointers as they are; the caller keeps ownership.
    void setTriangles(const TrianglesCommand::Triangles& triangles);
    // Takes ownership of arrays allocated with new[].
    void setOwnedTriangles(const TrianglesCommand::Triangles& triangles);
    const TrianglesCommand::Triangles& getTriangles() const { return triangles; }

    int getVertCount() const { return triangles.vertCount; }
    int getTrianglesCount() const { return triangles.indexCount / 3; }
    const Rect& getRect() const { return rect; }
    void setRect(const Rect& r) { rect = r; }
    const std::string& getFilename() const { return filename; }
    void setFilename(const std::string& name) { filename = name; }
    bool ownsArrays() const { return isVertsOwner; }

    Rect rect;
    std::string filename;
    TrianglesCommand::Triangles triangles;

private:
    void releaseVertsAndIndices();
    void copyFrom(const PolygonInfo& other);

    bool isVertsOwner = true;
};

NS_CC_END
