#pragma once

#include <GLES2/gl2.h>

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/CustomCommand.h"

NS_CC_BEGIN

// The vertex of vector drawing: 20 bytes, tightly packed. The texture coordinate is no texture lookup:
// its length fades the fragment, which rounds segment ends and smooths borders.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V2F_C4B_T2F) == 20, "draw nodes upload vertices with a 20-byte stride");

struct V2F_C4B_T2F_Triangle {
    V2F_C4B_T2F a;
    V2F_C4B_T2F b;
    V2F_C4B_T2F c;
};

// Keeps vector shapes (filled polygons with borders, thick segments with round ends, thin lines) as
// vertex arrays and draws all of them each frame with one call for the triangles and one for the lines.
class DrawNode : public Node {
public:
    static DrawNode* create(int defaultLineWidth = 2);

    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // Convex polygons only: the fill is a fan from the first point. Needs at least 3 points.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color);
    // Forgets the shapes but keeps the arrays for the next ones.
    void clear();
    void setLineWidth(int lineWidth) { _lineWidth = lineWidth; }
    int getLineWidth() const { return _lineWidth; }

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool init() override;

    virtual void onDraw(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, uint32_t flags);

    // Vertices used and allocated.
    int getTriangleVertexCount() const { return _bufferCount; }
    int getTriangleVertexCapacity() const { return _bufferCapacity; }
    int getLineVertexCount() const { return _bufferCountGLLine; }
    int getLineVertexCapacity() const { return _bufferCapacityGLLine; }
    const V2F_C4B_T2F* getTriangleVertices() const { return _buffer; }
    const V2F_C4B_T2F* getLineVertices() const { return _bufferGLLine; }

protected:
    explicit DrawNode(int lineWidth = 2);
    ~DrawNode() override;

    void ensureCapacity(int count);
    void ensureCapacityGLLine(int count);
    void appendTriangle(const V2F_C4B_T2F& a, const V2F_C4B_T2F& b, const V2F_C4B_T2F& c);
    // Creates the buffer (and the vertex array object when shareable ones exist) for one vertex list.
    void setupBuffer(GLuint* vao, GLuint* vbo, int capacity, const V2F_C4B_T2F* vertices);
    void bindVertexSource(GLuint vao, GLuint vbo);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    GLuint _vaoGLLine = 0;
    GLuint _vboGLLine = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;
    int _bufferCapacityGLLine = 0;
    int _bufferCountGLLine = 0;
    V2F_C4B_T2F* _bufferGLLine = nullptr;
    BlendFunc _blendFunc;
    CustomCommand _customCommand;
    CustomCommand _customCommandGLLine;
    bool _dirty = false;
    bool _dirtyGLLine = false;
    int _lineWidth;
    int _defaultLineWidth;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(DrawNode);
};

NS_CC_END
