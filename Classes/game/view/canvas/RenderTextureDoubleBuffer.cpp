/*
 * Pairs a render texture's own texture with a second one and switches the framebuffer between
 * them. Creation makes both, swapping changes which is attached, and the back buffer is whichever
 * is not. A clear queues a follow-up command that also empties the other texture if a swap has
 * happened.
 */
#include "game/view/canvas/RenderTextureDoubleBuffer.h"

#include <cstdlib>
#include <new>

#include "base/Director.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

RenderTextureDoubleBuffer* RenderTextureDoubleBuffer::create(int w, int h, Texture2D::PixelFormat format) {
    auto* node = new (std::nothrow) RenderTextureDoubleBuffer();
    // The order matters: the second texture is sized from the one the base initialiser makes.
    if (node && node->initWithWidthAndHeight(w, h, format) && node->initSecondaryTexture(w, h, format)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

RenderTextureDoubleBuffer::~RenderTextureDoubleBuffer() { CC_SAFE_RELEASE(m_secondary); }

// The size is taken from the base texture in pixels, so both attachments always agree, also at
// fractional content scales where truncating the scale alone would give a smaller texture.
bool RenderTextureDoubleBuffer::initSecondaryTexture(int /*w*/, int /*h*/, Texture2D::PixelFormat format) {
    if (!_texture) return false;
    const int texW = _texture->getPixelsWide();
    const int texH = _texture->getPixelsHigh();
    // Zeroed pixels, so the second texture starts transparent; four bytes are allotted to each
    // pixel.
    void* data = calloc(static_cast<size_t>(texW) * static_cast<size_t>(texH), 4);
    if (!data) return false;
    m_secondary = new (std::nothrow) Texture2D();
    const bool ok = m_secondary && m_secondary->initWithData(data, static_cast<ssize_t>(texW) * texH * 4, format, texW,
                                                              texH, Size(static_cast<float>(texW), static_cast<float>(texH)));
    free(data);
    if (!ok) {
        CC_SAFE_RELEASE_NULL(m_secondary);
        return false;
    }
    m_secondary->setAliasTexParameters();
    // Only a pointer to whichever texture is attached; the reference this class releases is
    // m_secondary's.
    m_attached = _texture;
    return true;
}

void RenderTextureDoubleBuffer::swapbuffers() {
    m_attached = m_attached == _texture ? m_secondary : _texture;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_attached->getName(), 0);
    // Stays set even after a second swap restores the first attachment, since both textures may
    // have been drawn to.
    m_swapped = true;
}

Texture2D* RenderTextureDoubleBuffer::getBackBuffer() const { return m_attached == _texture ? m_secondary : _texture; }

void RenderTextureDoubleBuffer::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    // Queued between begin and end so that it runs inside this render texture's pass; m_swapped is
    // thus read at drawing time, not when clear is called.
    m_clearSwappedCommand.init(_globalZOrder);
    m_clearSwappedCommand.func = [this]() { onClearSwapped(); };
    _director->getRenderer()->addCommand(&m_clearSwappedCommand);
    end();
}

// Runs with the framebuffer bound, right after the attached texture was cleared.
void RenderTextureDoubleBuffer::onClearSwapped() {
    if (!m_swapped) return;
    swapbuffers();
    GLfloat old[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, old);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(old[0], old[1], old[2], old[3]);
    // The second swap restores the attachment found on entry. Both swaps set m_swapped, so it is
    // reset only afterwards.
    swapbuffers();
    m_swapped = false;
}
