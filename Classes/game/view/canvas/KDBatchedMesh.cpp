/*
 * Merges shapes into one vertex and one index array and issues them as a single indexed draw.
 * Callers ask canAdd before addMesh, which does not check the limit itself. The program and its
 * uniforms must be set before a draw, because only vertex state is touched here.
 */
#include "game/view/canvas/KDBatchedMesh.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

void KDBatchedMesh::addMesh(const KDMesh* mesh) {
    // Indices are rebased onto the vertices already held: after a first shape of 4 vertices, the
    // next one's 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<uint16_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), mesh->getVertices().begin(), mesh->getVertices().end());
    for (uint16_t index : mesh->getIndices()) m_indices.push_back(static_cast<uint16_t>(index + base));
    ++m_meshCount;
    m_changed = true;
}

bool KDBatchedMesh::canAdd(const KDMesh* mesh) const {
    return m_vertices.size() + mesh->getVertices().size() <= kMaxVertices;
}

void KDBatchedMesh::clear() {
    m_vertices.clear();
    m_indices.clear();
    m_meshCount = 0;
    m_changed = true;
}

// Reversing the flat list also flips each triangle's winding: 0, 1, 2 becomes 2, 1, 0, which
// matters if face culling is on.
void KDBatchedMesh::reverse() { std::reverse(m_indices.begin(), m_indices.end()); }

void KDBatchedMesh::draw() const {
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    drawElements();
}

void KDBatchedMesh::drawTextured() const {
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    drawElements();
}

void KDBatchedMesh::drawElements() const {
    if (m_indices.empty()) return;
    // Client-side arrays: no vertex array object and no buffer may be bound.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const char*>(m_vertices.data());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(KDVertex), base);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(KDVertex), base + 8);
    // The arrays are read before this call returns, so the vectors may change afterwards.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_SHORT, m_indices.data());
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<ssize_t>(m_indices.size()));
}
