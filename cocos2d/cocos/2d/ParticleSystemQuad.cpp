/*
 * Turns the particle arrays into textured quads, four vertices and six indices each, and submits
 * them for drawing. Initialisation allocates the arrays, fills the indices and creates the GL
 * buffers, in that order, since the buffers copy what the arrays hold. Texture coordinates change
 * only with the texture or the capacity, whereas positions and colours are rewritten by
 * updateParticleQuads and then uploaded by postStep. The quads, indices and buffers are owned
 * here, and raising the capacity past the allocation replaces or resizes them together.
 */
#include "2d/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/GLExtensionProcs.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

NS_CC_BEGIN

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Clamps before the cast, because converting a float outside 0 to 255 to a byte is undefined. The
// fraction is dropped: 0.5 gives 127.5 and so 127.
GLubyte colorByte(float value) { return static_cast<GLubyte>(std::clamp(value * 255.0f, 0.0f, 255.0f)); }

bool usesVAO() { return Configuration::getInstance()->supportsShareableVAO(); }

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
    // A failed allocation gives null instead of an exception, so both kinds of failure end in the
    // null return below.
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithFile(filename)) {
        system->autorelease();
        return system;
    }
    CC_SAFE_DELETE(system);
    return nullptr;
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad() {
    free(_quads);
    free(_indices);
    deleteBuffers();
}

std::string ParticleSystemQuad::getDescription() const {
    char buffer[96];
    snprintf(buffer, sizeof(buffer), "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
             _totalParticles);
    return buffer;
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    // Tested before the base class runs, so a refused count changes nothing.
    if (numberOfParticles < 0 || numberOfParticles > MAX_PARTICLES) return false;
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!allocMemory()) return false;
    initIndices();
    setupBuffers();
    // This program applies no model view matrix of its own; draw passes the transform along with
    // the quad command instead.
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

// Sizes both arrays from _totalParticles, so that must be set beforehand. The old arrays are freed
// first and their contents are lost; on failure both pointers are null, which keeps the
// destructor's free harmless.
bool ParticleSystemQuad::allocMemory() {
    free(_quads);
    free(_indices);
    // At least one element, since malloc(0) may return null and would then look like a failure.
    const size_t count = static_cast<size_t>(std::max(_totalParticles, 1));
    _quads = static_cast<V3F_C4B_T2F_Quad*>(malloc(count * sizeof(V3F_C4B_T2F_Quad)));
    _indices = static_cast<GLushort*>(malloc(count * 6 * sizeof(GLushort)));
    if (!_quads || !_indices) {
        free(_quads);
        free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        return false;
    }
    memset(static_cast<void*>(_quads), 0, count * sizeof(V3F_C4B_T2F_Quad));
    memset(_indices, 0, count * 6 * sizeof(GLushort));
    return true;
}

// Splits each quad into the triangles 0, 1, 2 and 3, 2, 1, which share the diagonal between
// vertices 1 and 2. For i = 2 the six entries are 8, 9, 10, 11, 10, 9. A GLushort reaches 65535,
// so indices built this way fit for at most 16384 quads.
void ParticleSystemQuad::initIndices() {
    for (int i = 0; i < _totalParticles; ++i) {
        const int i6 = i * 6;
        const int i4 = i * 4;
        _indices[i6 + 0] = static_cast<GLushort>(i4 + 0);
        _indices[i6 + 1] = static_cast<GLushort>(i4 + 1);
        _indices[i6 + 2] = static_cast<GLushort>(i4 + 2);
        _indices[i6 + 5] = static_cast<GLushort>(i4 + 1);
        _indices[i6 + 4] = static_cast<GLushort>(i4 + 2);
        _indices[i6 + 3] = static_cast<GLushort>(i4 + 3);
    }
}

void ParticleSystemQuad::setupBuffers() {
    if (usesVAO()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
}

// May be called repeatedly or before any buffer exists: names are reset to 0 after deletion, and
// names of 0 are skipped. Both setup functions start with it so that old buffers do not leak.
void ParticleSystemQuad::deleteBuffers() {
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname && usesVAO()) {
        glext::deleteVertexArraysOES(1, &_VAOname);
        GL::bindVAO(0);
    }
    _VAOname = 0;
}

void ParticleSystemQuad::setupVBOandVAO() {
    deleteBuffers();
    GL::bindVAO(0);
    glext::genVertexArraysOES(1, &_VAOname);
    // From here until the unbinding, the vertex array object records the attribute layout and the
    // index buffer binding.
    GL::bindVAO(_VAOname);
    glGenBuffers(2, _buffersVBO);

    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_quads[0]) * _totalParticles), _quads,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    // Reads two of the three floats of each vertex position; the stride skips z, which is 0 for
    // these flat quads. The pointer refers to the buffer bound to GL_ARRAY_BUFFER at this moment.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    // GL_TRUE maps the colour bytes 0 to 255 onto 0.0 to 1.0 for the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_indices[0]) * _totalParticles * 6),
                 _indices, GL_STATIC_DRAW);

    // Must come before the index buffer is unbound: with the vertex array object still bound, that
    // call would erase its index buffer binding.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Without a vertex array object nothing remembers the attribute layout, so only the buffers are
// created and filled here.
void ParticleSystemQuad::setupVBO() {
    deleteBuffers();
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_quads[0]) * _totalParticles), _quads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_indices[0]) * _totalParticles * 6),
                 _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Takes a rectangle in points, scales it to pixels and divides by the texture's pixel size. With a
// scale factor of 2, a 32 point wide rectangle at x = 0 covers 64 pixels, and on a 128 pixel wide
// texture right becomes 0.5. All quads up to _totalParticles get the same coordinates.
void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect) {
    const float scale = _director->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    // The larger v goes to the bottom corners, as v grows downwards from the image's first row.
    const float bottom = rect.origin.y / high + rect.size.height / high;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;

    for (int i = 0; i < _totalParticles; ++i) {
        V3F_C4B_T2F_Quad& quad = _quads[i];
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
    }
}

void ParticleSystemQuad::updateTexCoords() {
    if (!_texture) return;
    const Size& size = _texture->getContentSize();
    initTexCoordsWithRect(Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    // Calls the base version by name: the virtual setTexture of this class leads back here and
    // would recurse without end. The base is skipped when the GL name is unchanged, but the
    // coordinates are still recomputed because the rectangle may differ.
    if (!_texture || texture->getName() != _texture->getName()) ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (!texture) return;
    const Size& size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

// Subtracts the node's movement since emission from the particle's position. In RELATIVE mode, a
// particle with posx 5 emitted at node x 100 yields 5 - (130 - 100) = -25 once the node is at 130,
// which is still 105 in the parent's space.
Vec2 ParticleSystemQuad::particlePosition(int i, const Vec2& currentPosition) const {
    const ParticleData& p = _particleData;
    if (_positionType == PositionType::FREE) {
        // Particles stay where they were emitted in the world while the node moves.
        const Mat4 worldToNode = getWorldToNodeTransform();
        Vec3 p1;
        Vec3 p2;
        // Both points are converted to node space before subtracting, so the node's rotation and
        // scale are accounted for. The w of 1 makes the translation count.
        worldToNode.transformVector(currentPosition.x, currentPosition.y, 0, 1, &p1);
        worldToNode.transformVector(p.startPosX[i], p.startPosY[i], 0, 1, &p2);
        return Vec2(p.posx[i] - (p1.x - p2.x), p.posy[i] - (p1.y - p2.y));
    }
    if (_positionType == PositionType::RELATIVE) {
        return Vec2(p.posx[i] - (currentPosition.x - p.startPosX[i]),
                    p.posy[i] - (currentPosition.y - p.startPosY[i]));
    }
    return Vec2(p.posx[i], p.posy[i]);
}

void ParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    Vec2 currentPosition;
    // Has to be in the same space as the stored start positions: world space for FREE, the
    // parent's space for RELATIVE. GROUPED leaves it at zero and never reads it.
    if (_positionType == PositionType::FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        currentPosition = _position;
    }

    const ParticleData& p = _particleData;
    for (int i = 0; i < _particleCount; ++i) {
        const Vec2 position = particlePosition(i, currentPosition);
        const float half = p.size[i] / 2;
        // The sign is flipped so that positive degrees turn clockwise. At 90 degrees c is 0 and s
        // is -1, which moves the bottom-left corner to where the top-left one was.
        const float r = -p.rotation[i] * kDegreesToRadians;
        const float c = std::cos(r);
        const float s = std::sin(r);
        auto corner = [&](float dx, float dy) {
            return Vec3(dx * c - dy * s + position.x, dx * s + dy * c + position.y, 0);
        };
        V3F_C4B_T2F_Quad& quad = _quads[i];
        quad.bl.vertices = corner(-half, -half);
        quad.br.vertices = corner(half, -half);
        quad.tr.vertices = corner(half, half);
        quad.tl.vertices = corner(-half, half);
    }

    for (int i = 0; i < _particleCount; ++i) {
        const float alpha = p.colorA[i];
        // With the flag set, red 1.0 at alpha 0.5 is written as 127; without it, as 255.
        const float k = _opacityModifyRGB ? alpha : 1.0f;
        const Color4B color(colorByte(p.colorR[i] * k), colorByte(p.colorG[i] * k), colorByte(p.colorB[i] * k),
                            colorByte(alpha));
        V3F_C4B_T2F_Quad& quad = _quads[i];
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
    }
}

// Uploads the quads of the whole limit, not just the live ones. The buffer is large enough because
// raising the limit past the allocation recreates it.
void ParticleSystemQuad::postStep() {
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(_quads[0]) * _totalParticles), _quads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Without a texture there is nothing to show: the quads would sample no image.
void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_particleCount <= 0 || !_texture) return;
    // The command is a member because the renderer executes it after this function has returned.
    // Only the live quads at the front of the array are submitted.
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, _quads, _particleCount,
                      transform, flags);
    renderer->addCommand(&_quadCommand);
}

// Grows the memory only when tp exceeds what is allocated; a smaller count just lowers the limit.
// Either way the emission rate is recomputed and the system reset: 200 particles with a life of 4
// give 50 per second. A refused or failed request returns before that, leaving rate, limit and
// particles alone.
void ParticleSystemQuad::setTotalParticles(int tp) {
    if (tp < 0 || tp > MAX_PARTICLES) return;
    if (tp > _allocatedParticles) {
        // Built beside the current data, so a failure here leaves the running system untouched.
        ParticleData grown;
        if (!grown.init(tp)) return;
        const size_t quadsSize = sizeof(_quads[0]) * static_cast<size_t>(tp);
        const size_t indicesSize = sizeof(_indices[0]) * static_cast<size_t>(tp) * 6;
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(realloc(_quads, quadsSize));
        // Stored at once, since a successful realloc may have moved the block and made the old
        // pointer invalid, even if the next one fails.
        if (quads) _quads = quads;
        auto* indices = quads ? static_cast<GLushort*>(realloc(_indices, indicesSize)) : nullptr;
        if (indices) _indices = indices;
        // Either reallocation failing leaves the old arrays, still large enough for the old capacity.
        if (!quads || !indices) return;
        // Done only after every allocation has succeeded; the previous arrays leave with the local
        // object.
        _particleData.swap(grown);
        // Clearing wipes the texture coordinates and indices too, which is why both are filled
        // again below. The indices must be ready before setupBuffers, which copies them into their
        // buffer.
        memset(static_cast<void*>(_quads), 0, quadsSize);
        memset(_indices, 0, indicesSize);
        _allocatedParticles = tp;
        _totalParticles = tp;
        initIndices();
        setupBuffers();
        updateTexCoords();
    } else {
        _totalParticles = tp;
    }
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

NS_CC_END
