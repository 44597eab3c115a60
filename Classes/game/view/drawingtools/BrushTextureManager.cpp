/*
 * Draws one anti-aliased disc per pen size into an alpha texture and hands the canvas the one that
 * fits a requested size. The map holds one reference to each texture, given back on a rebuild or
 * on destruction, so a pointer got from getBrushTexture lasts only until then unless the caller
 * retains it. The pen sizes come from DrawingToolSize, so ComputeMinMaxPenSize has to run for a
 * new canvas width before createBrushTextures does.
 */
#include "game/view/drawingtools/BrushTextureManager.h"

#include <agg_ellipse.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Utils.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

BrushTextureManager::~BrushTextureManager() {
    releaseTextures();
}

void BrushTextureManager::releaseTextures() {
    for (auto& entry : m_textures) CC_SAFE_RELEASE(entry.second);
    m_textures.clear();
    m_madeSizes.clear();
    m_madeScale = 0;
}

// Every showing of a board sizes its canvas anew; the discs, large at a high content scale, are
// drawn again only when a pen size or the scale changed.
void BrushTextureManager::createBrushTextures(int /*canvasWidth*/) {
    std::vector<int> sizes;
    for (int i = 0; i < DrawingToolSize::getNumberOfToolSizes(); ++i)
        sizes.push_back(DrawingToolSize::getNormalizedSize(i));
    const float scale = Director::getInstance()->getContentScaleFactor();
    // An empty map always goes on to build, so a run in which no image could be made is tried
    // again at the next call.
    if (!m_textures.empty() && sizes == m_madeSizes && scale == m_madeScale) return;
    releaseTextures();
    m_madeSizes = sizes;
    m_madeScale = scale;
    for (const int size : sizes) {
        Texture2D* texture = generateBrushTexture(static_cast<float>(size));
        if (!texture) continue;
        // The map takes over the reference that new gave the texture. Equal sizes share one key,
        // so the earlier image is released before the later one replaces it.
        auto [it, inserted] = m_textures.emplace(size, texture);
        if (!inserted) {
            CC_SAFE_RELEASE(it->second);
            it->second = texture;
        }
    }
}

Texture2D* BrushTextureManager::getBrushTexture(int size) const {
    auto exact = m_textures.find(size);
    if (exact != m_textures.end()) return exact->second;
    Texture2D* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    // Keys ascend, so "<=" lets the larger size win a tie.
    for (const auto& [key, texture] : m_textures) {
        // The width compared is the image's pixel width, with margin and content scale included.
        // With images 32 and 64 wide, a request for 48 is 16 from both and gets the 64.
        const float distance = std::fabs(texture->getContentSizeInPixels().width - static_cast<float>(size));
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = texture;
        }
    }
    return best;
}

Texture2D* BrushTextureManager::generateBrushTexture(float size) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const bool npot = Configuration::getInstance()->supportsNPOT();
    // Size 30 at scale 2 gives a side of 64 pixels and a radius of 30, which leaves 2 pixels, or
    // one point, free on each side.
    int side = static_cast<int>(std::ceil((size + 2) * scale));
    if (!npot) side = ccNextPOT(side);
    if (side <= 0) return nullptr;
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0);

    // AGG writes straight into the vector, one byte of coverage per pixel and side bytes per row;
    // pixels outside the disc keep their zero and stay transparent.
    agg::rendering_buffer buffer(pixels.data(), static_cast<unsigned>(side), static_cast<unsigned>(side),
                                 side);
    agg::pixfmt_gray8 format(buffer);
    agg::renderer_base<agg::pixfmt_gray8> base(format);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    const double radius = size / 2.0 * scale;
    agg::ellipse disc(side / 2.0, side / 2.0, radius, radius);
    // The disc's outline, as add_path would feed it to this fresh rasterizer; with the point read into
    // initialised doubles, which the optimiser cannot prove of add_path's own.
    double x = 0;
    double y = 0;
    disc.rewind(0);
    for (unsigned command = disc.vertex(&x, &y); !agg::is_stop(command); command = disc.vertex(&x, &y))
        rasterizer.add_vertex(x, y, command);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::gray8(255));

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture ||
        !texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::A8,
                               side, side, Size(static_cast<float>(side), static_cast<float>(side)))) {
        CC_SAFE_RELEASE(texture);
        return nullptr;
    }
    // Without NPOT support the side was rounded up to a power of two, which mipmaps need there.
    // The filter is set afterwards because cocos2d chooses it by whether the texture has mipmaps.
    if (!npot) texture->generateMipmap();
    texture->setAntiAliasTexParameters();
    return texture;
}
