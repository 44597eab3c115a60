/*
 * Collects vector shapes as vertices in two growing arrays, one for triangles and one for thin
 * lines, and draws each array with one call. The shape methods append vertices on the CPU and set
 * a dirty flag. draw() merely queues a command for a list that is not empty; the GL work happens
 * later, when the renderer runs onDraw or onDrawGLLine, which upload a dirty array before drawing
 * it. init() must have run first, because it creates the arrays and GL buffers that the rest
 * relies on.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/GLExtensionProcs.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

namespace {

// Also the element size for both reallocs and both uploads, so the CPU arrays and the GL layout
// cannot drift apart.
constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& texCoord) {
    return {position, color, Tex2F(texCoord.x, texCoord.y)};
}

Vec2 normalized(const Vec2& v) {
    return v.getNormalized();
}

void setVertexAttribPointers() {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, vertices)));
    // GL_TRUE normalises the bytes: 255 reaches the shader as 1.0. The offsets are relative to the
    // buffer bound to GL_ARRAY_BUFFER at the time of the call, so bind it first.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// Asked anew at setup, at each draw and in the destructor. The answer has to stay the same for a
// node's whole life, since it decides whether _vao or the plain buffer path is used.
bool usesVAO() {
    return Configuration::getInstance()->supportsShareableVAO();
}

}  // namespace

DrawNode* DrawNode::create(int defaultLineWidth) {
    auto* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node && node->init()) {
        // The caller does not own the node: it must be retained, for instance by adding it to a
        // parent, to outlive the autorelease pool.
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::DrawNode(int lineWidth)
    : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED), _lineWidth(lineWidth), _defaultLineWidth(lineWidth) {}

DrawNode::~DrawNode() {
    free(_buffer);
    _buffer = nullptr;
    free(_bufferGLLine);
    _bufferGLLine = nullptr;

    // Names still 0, as in a node whose init() never ran, are ignored by GL.
    glDeleteBuffers(1, &_vbo);
    glDeleteBuffers(1, &_vboGLLine);
    _vbo = _vboGLLine = 0;
    if (usesVAO()) {
        // Unbinds through the state cache first, so that the cache does not go on naming an array
        // that is about to be deleted.
        GL::bindVAO(0);
        glext::deleteVertexArraysOES(1, &_vao);
        glext::deleteVertexArraysOES(1, &_vaoGLLine);
        _vao = _vaoGLLine = 0;
    }
}

bool DrawNode::init() {
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    // Allocation comes before setupBuffer, which takes the resulting capacity and pointer. From
    // zero, the first call gives exactly 512 vertices.
    ensureCapacity(512);
    ensureCapacityGLLine(256);
    setupBuffer(&_vao, &_vbo, _bufferCapacity, _buffer);
    setupBuffer(&_vaoGLLine, &_vboGLLine, _bufferCapacityGLLine, _bufferGLLine);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // The buffers were filled from arrays that hold no shapes yet, so the first draw has to upload
    // again.
    _dirty = true;
    _dirtyGLLine = true;
    return true;
}

// Leaves the new buffer bound to GL_ARRAY_BUFFER; init() unbinds it after the second call.
void DrawNode::setupBuffer(GLuint* vao, GLuint* vbo, int capacity, const V2F_C4B_T2F* vertices) {
    const bool withVAO = usesVAO();
    if (withVAO) {
        glext::genVertexArraysOES(1, vao);
        GL::bindVAO(*vao);
    }
    glGenBuffers(1, vbo);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * capacity, vertices, GL_STREAM_DRAW);
    if (!withVAO) return;
    // The vertex array object records the enabled attributes, their pointers and the buffer bound
    // at that moment. Hence both objects are bound before this block, and a draw later needs no
    // more than the object itself.
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setVertexAttribPointers();
    GL::bindVAO(0);
}

// Grows by doubling, at least by the request; never shrinks.
void DrawNode::ensureCapacity(int count) {
    // With 510 of 512 vertices used, a segment's 18 do not fit and the capacity becomes 1024. With
    // none used, a request for 600 gives 512 + 600 = 1112.
    if (_bufferCount + count <= _bufferCapacity) return;
    _bufferCapacity += std::max(_bufferCapacity, count);
    // realloc may move the array, so a pointer from getTriangleVertices() is stale after a shape
    // has been added.
    _buffer = static_cast<V2F_C4B_T2F*>(realloc(_buffer, static_cast<size_t>(_bufferCapacity) * kStride));
}

void DrawNode::ensureCapacityGLLine(int count) {
    if (_bufferCountGLLine + count <= _bufferCapacityGLLine) return;
    _bufferCapacityGLLine += std::max(_bufferCapacityGLLine, count);
    _bufferGLLine = static_cast<V2F_C4B_T2F*>(
        realloc(_bufferGLLine, static_cast<size_t>(_bufferCapacityGLLine) * kStride));
}

// Does no bounds check: the caller must have reserved the room with ensureCapacity, three vertices
// per triangle.
void DrawNode::appendTriangle(const V2F_C4B_T2F& a, const V2F_C4B_T2F& b, const V2F_C4B_T2F& c) {
    _buffer[_bufferCount++] = a;
    _buffer[_bufferCount++] = b;
    _buffer[_bufferCount++] = c;
}

// --- Shapes ---

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    ensureCapacityGLLine(2);
    const Color4B c(color);
    // A zero texture coordinate at both ends keeps its length at 0 along the whole line, so no
    // part of it fades.
    _bufferGLLine[_bufferCountGLLine++] = vertex(origin, c, Vec2::ZERO);
    _bufferGLLine[_bufferCountGLLine++] = vertex(destination, c, Vec2::ZERO);
    _dirtyGLLine = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    // Six triangles of three vertices.
    ensureCapacity(18);
    const Color4B c(color);

    // n is the unit normal of the segment and t points from `to` back towards `from`. For (0,0) to
    // (10,0) with radius 2, n is (0,1) and t is (-1,0): v0 and v1 are (12,-2) and (12,2), v2 and
    // v3 are (10,-2) and (10,2), and the other end mirrors them, down to x = -2.
    const Vec2 n = normalized((to - from).getPerp());
    const Vec2 t = n.getPerp();
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 v0 = to - (nw + tw);
    const Vec2 v1 = to + (nw - tw);
    const Vec2 v2 = to - nw;
    const Vec2 v3 = to + nw;
    const Vec2 v4 = from - nw;
    const Vec2 v5 = from + nw;
    const Vec2 v6 = from - (nw - tw);
    const Vec2 v7 = from + (nw + tw);

    // End cap at `to`, the body in two triangles, end cap at `from`.
    appendTriangle(vertex(v0, c, -(n + t)), vertex(v1, c, n - t), vertex(v2, c, -n));
    // Each texture coordinate is the vertex's offset from its end point divided by the radius. Its
    // interpolated length is therefore the distance from the axis, or from the end point within a
    // cap, in radii: 1 on the long edges and about 1.41 in the cap corners. The fade by length
    // turns the square caps into round ones.
    appendTriangle(vertex(v3, c, n), vertex(v1, c, n - t), vertex(v2, c, -n));
    appendTriangle(vertex(v3, c, n), vertex(v4, c, -n), vertex(v2, c, -n));
    appendTriangle(vertex(v3, c, n), vertex(v4, c, -n), vertex(v5, c, n));
    appendTriangle(vertex(v6, c, t - n), vertex(v4, c, -n), vertex(v5, c, n));
    appendTriangle(vertex(v6, c, t - n), vertex(v7, c, n + t), vertex(v5, c, n));
    _dirty = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Returns before anything is reserved or marked dirty, so a degenerate polygon leaves the node
    // as it was.
    if (count < 3) return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill takes count - 2 triangles and the border two per edge. A bordered square needs 2 +
    // 8 = 10 triangles, or 30 vertices; without a border it needs 2.
    const int triangleCount = outline ? 3 * count - 2 : count - 2;
    ensureCapacity(3 * triangleCount);

    const Color4B fill(fillColor);
    // Four points give the triangles 0,1,2 and 0,2,3.
    for (int i = 0; i < count - 2; ++i) {
        appendTriangle(vertex(verts[0], fill, Vec2::ZERO), vertex(verts[i + 1], fill, Vec2::ZERO),
                       vertex(verts[i + 2], fill, Vec2::ZERO));
    }

    if (outline) {
        struct ExtrudeVerts {
            Vec2 offset;
            Vec2 n;
        };
        std::vector<ExtrudeVerts> extrude(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Adding count before the modulo keeps the index from going negative: for i = 0 of 4
            // points it is 3.
            const Vec2 v0 = verts[(i - 1 + count) % count];
            const Vec2 v1 = verts[i];
            const Vec2 v2 = verts[(i + 1) % count];
            const Vec2 n1 = normalized((v1 - v0).getPerp());
            const Vec2 n2 = normalized((v2 - v1).getPerp());
            // The mitre vector: moving the corner along it by w moves both adjoining edges by w.
            // On a straight run n1 equals n2 and the offset is n1 itself; at a right angle the dot
            // product is 0 and the length is about 1.41; at a dot product of -0.5 it is already 2.
            const Vec2 offset = (n1 + n2) * static_cast<float>(1.0 / (static_cast<double>(n1.dot(n2)) + 1.0));
            // n2 is the normal of the edge that leaves point i, which is the edge the next loop
            // builds at index i.
            extrude[static_cast<size_t>(i)] = {offset, n2};
        }

        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 v0 = verts[i];
            const Vec2 v1 = verts[j];
            const Vec2 n0 = extrude[static_cast<size_t>(i)].n;
            const Vec2 offset0 = extrude[static_cast<size_t>(i)].offset;
            const Vec2 offset1 = extrude[static_cast<size_t>(j)].offset;
            // The border straddles the edge, borderWidth to either side, so it is twice that wide
            // and covers the rim of the fill. Winding decides which side is really the inner one,
            // but both are drawn, so either order works. The coordinates run from -n0 to n0, which
            // smooths both sides.
            const Vec2 inner0 = v0 - offset0 * borderWidth;
            const Vec2 inner1 = v1 - offset1 * borderWidth;
            const Vec2 outer0 = v0 + offset0 * borderWidth;
            const Vec2 outer1 = v1 + offset1 * borderWidth;
            appendTriangle(vertex(inner0, border, -n0), vertex(inner1, border, -n0),
                           vertex(outer1, border, n0));
            appendTriangle(vertex(inner0, border, -n0), vertex(outer0, border, n0),
                           vertex(outer1, border, n0));
        }
    }
    _dirty = true;
}

void DrawNode::drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color) {
    // Zero width and zero alpha both switch the outline off, leaving the fill alone.
    drawPolygon(poli, static_cast<int>(numberOfPoints), color, 0.0f, Color4F(0, 0, 0, 0));
}

// Also undoes setLineWidth, so a custom width has to be set again after clearing.
void DrawNode::clear() {
    _bufferCount = 0;
    _dirty = true;
    _bufferCountGLLine = 0;
    _dirtyGLLine = true;
    _lineWidth = _defaultLineWidth;
}

// --- Drawing ---

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_bufferCount) {
        _customCommand.init(_globalZOrder, transform, flags);
        // The lambda runs after this call has returned, so it copies the transform. It holds a
        // bare `this`, which means the node must stay alive until the renderer has executed the
        // command. Vertex counts are read at that time, not now.
        _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountGLLine) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        _customCommandGLLine.func = [this, transform, flags]() { onDrawGLLine(transform, flags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

void DrawNode::bindVertexSource(GLuint vao, GLuint vbo) {
    if (usesVAO()) {
        GL::bindVAO(vao);
        return;
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR |
                            GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // Must precede the pointer setup: with buffer 0 bound, the offsets would be taken as client
    // memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    setVertexAttribPointers();
}

void DrawNode::onDraw(const Mat4& transform, uint32_t flags) {
    CC_UNUSED_PARAM(flags);
    getGLProgramState()->apply(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_dirty) {
        // The whole capacity: the arrays only ever grow.
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // glBufferData replaces the whole store, so an array that has grown since the last upload
        // needs no special path.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * _bufferCapacity, _buffer,
                     GL_STREAM_DRAW);
        _dirty = false;
    }
    bindVertexSource(_vao, _vbo);
    glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Unbound so that attribute calls made by later drawing code do not change this node's vertex
    // array object.
    if (usesVAO()) GL::bindVAO(0);

    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_bufferCount);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t flags) {
    CC_UNUSED_PARAM(flags);
    // Taken from the cache by name and not from the node's program state, so a custom program
    // state affects the triangles but not the lines.
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_dirtyGLLine) {
        glBindBuffer(GL_ARRAY_BUFFER, _vboGLLine);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * _bufferCapacityGLLine, _bufferGLLine,
                     GL_STREAM_DRAW);
        _dirtyGLLine = false;
    }
    bindVertexSource(_vaoGLLine, _vboGLLine);
    // The width is read at draw time and applies to the whole list: changing it also changes lines
    // added earlier. GL clamps it to the range the device supports.
    glLineWidth(static_cast<GLfloat>(_lineWidth));
    glDrawArrays(GL_LINES, 0, _bufferCountGLLine);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (usesVAO()) GL::bindVAO(0);

    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_bufferCountGLLine);
}

NS_CC_END
