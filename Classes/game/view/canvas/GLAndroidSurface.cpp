#include "game/view/canvas/GLAndroidSurface.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Utils.h"
#include "game/view/canvas/CCTextureManager.h"
#include "game/view/canvas/KDBatchedMesh.h"
#include "game/view/canvas/KDBatchedMeshManager.h"
#include "game/view/canvas/KDShaderManager.h"
#include "game/view/canvas/KDTexture.h"
#include "game/view/canvas/RenderTextureDoubleBuffer.h"
#include "game/view/drawingtools/BrushTextureManager.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

using namespace cocos2d;

GLAndroidSurface* GLAndroidSurface::create(const Size& size) {
    auto* surface = new (std::nothrow) GLAndroidSurface();
    if (surface && surface->initWithSize(size)) {
        surface->autorelease();
        return surface;
    }
    delete surface;
    return nullptr;
}

GLAndroidSurface::GLAndroidSurface() : m_hasQcom(Configuration::getInstance()->checkForGLExtension("GL_QCOM")) {}

GLAndroidSurface::~GLAndroidSurface() = default;

RenderTexture* GLAndroidSurface::createTransparentLayer(int w, int h, Texture2D::PixelFormat format) {
    return RenderTextureDoubleBuffer::create(w, h, format);
}

RenderTextureDoubleBuffer* GLAndroidSurface::getDoubleBuffer() const {
    return static_cast<RenderTextureDoubleBuffer*>(m_strokeLayer);
}

void GLAndroidSurface::reInitDrawingBrushes() { GLDrawingSurface::reInitDrawingBrushes(); }

bool GLAndroidSurface::initWithSize(const Size& size) {
    if (!GLDrawingSurface::initWithSize(size)) return false;
    getDoubleBuffer()->clear(0, 0, 0, 0);
    m_hasGeometry = false;
    m_linePoints.clear();
    m_dotCentres.clear();
    m_uploadTop = m_uploadBottom = 0;
    // The buffer is the stroke layer's texture, pixel for pixel, however the size in points rounds.
    const Size layerPixels = m_strokeLayer->getSprite()->getTexture()->getContentSizeInPixels();
    const int pixelW = static_cast<int>(layerPixels.width);
    const int pixelH = static_cast<int>(layerPixels.height);
    int uploadW = pixelW;
    int uploadH = pixelH;
    int allocW = pixelW;
    int allocH = pixelH;
    if (!Configuration::getInstance()->supportsNPOT()) {
        uploadW = allocW = ccNextPOT(pixelW);
        uploadH = allocH = ccNextPOT(pixelH);
    } else if (m_hasQcom) {
        allocW = ccNextPOT(pixelW);
        allocH = ccNextPOT(pixelH);
    }
    m_screensPrepared = false;
    const bool ready = m_rasterizer.init(pixelW, pixelH, uploadW, uploadH, allocW, allocH);
    forgetStrokeBand();
    return ready;
}

void GLAndroidSurface::update(float) {
    if (m_fastPlay) {
        processCommandsForFastForward();
        return;
    }
    processCommands();
    setGLEnable(1);
    m_meshManager->updateFrame();
}

// --- The normal pass ---

void GLAndroidSurface::processCommands() {
    bool first = true;
    while (!m_queue.empty()) {
        if (!runCommand(m_queue.front(), first)) return;
        first = false;
    }
    __NotificationCenter::getInstance()->postNotification(kPlayedCompleteDrawing);
    InvokedrawBatched();
    deactivateRenderTarget();
    drawAgg();
    updateGLTexture();
}

bool GLAndroidSurface::runCommand(const GLSurfaceCommand& front, bool first) {
    const GLSurfaceCommand cmd = front;
    switch (cmd.kind) {
        case GLSurfaceCommand::Flush:
        case GLSurfaceCommand::SaveScreen:
        case GLSurfaceCommand::RestoreScreen:
            // Never in the middle of a frame's batch: what came before is drawn now, and the flush,
            // save or undo runs first thing in the next frame.
            if (!first) {
                InvokedrawBatched();
                deactivateRenderTarget();
                drawAgg();
                updateGLTexture();
                return false;
            }
            m_queue.pop_front();
            runScreenCommand(cmd);
            return false;
        case GLSurfaceCommand::Cleanup:
            m_queue.pop_front();
            commandCleanupTexs(cmd);
            return false;
        default: break;
    }
    m_queue.pop_front();
    switch (cmd.kind) {
        case GLSurfaceCommand::Move: commandMoveTo(cmd); break;
        case GLSurfaceCommand::Line: commandLineTo(cmd); break;
        case GLSurfaceCommand::Dot:
            prepareScreensForReplay();
            commandDrawCircle(cmd);
            break;
        case GLSurfaceCommand::Rectangle: commandDrawRect(cmd); break;
        case GLSurfaceCommand::Clear: commandClear(cmd); break;
        default: break;
    }
    return true;
}

void GLAndroidSurface::runScreenCommand(const GLSurfaceCommand& cmd) {
    if (cmd.kind == GLSurfaceCommand::Flush) {
        commandFlush(cmd);
    } else if (cmd.kind == GLSurfaceCommand::SaveScreen) {
        commandSaveScreen();
    } else {
        commandRestoreScreen();
    }
}

// A tablet replaying a drawing makes both undo screens before the first dot.
void GLAndroidSurface::prepareScreensForReplay() {
    if (m_interactive || !DisplaySettings::isIPad || m_screensPrepared) return;
    createDummyTextures();
    m_screensPrepared = true;
}

void GLAndroidSurface::commandLineTo(const GLSurfaceCommand& cmd) {
    if (cmd.textured) {
        GLDrawingSurface::commandLineTo(cmd);
        return;
    }
    if (m_linePoints.empty()) m_linePoints.emplace_back(m_penX, m_penY);
    m_lastShape = cmd;
    m_penX = cmd.x;
    m_penY = cmd.y;
    m_linePoints.emplace_back(cmd.x, cmd.y);
    renderOwnPass();
}

void GLAndroidSurface::commandDrawCircle(const GLSurfaceCommand& cmd) {
    if (cmd.textured) {
        GLDrawingSurface::commandDrawCircle(cmd);
        return;
    }
    m_lastShape = cmd;
    m_dotCentres.emplace_back(cmd.x, cmd.y);
    renderOwnPass();
}

// Live drawing runs the queue within each touch, so every segment and dot of the player's stroke is
// rendered as a pass of its own; a replay renders them the same way, fast or not, or the anti-aliased
// rims where segments meet would take the ink once instead of twice and the drawer would see other
// pixels at the end of a hurried or skipped replay.
void GLAndroidSurface::renderOwnPass() {
    drawAgg();
}

// --- Rasterising ---

void GLAndroidSurface::drawAgg() {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const double width = static_cast<double>(scale) * m_lastShape.size;
    if (m_linePoints.size() >= 2) {
        m_hasGeometry = true;
        m_rasterizer.addStroke(m_linePoints, scale, width);
        m_linePoints.clear();
    }
    if (!m_dotCentres.empty()) {
        m_hasGeometry = true;
        m_rasterizer.addDots(m_dotCentres, scale, width);
        m_dotCentres.clear();
    }
    if (!m_hasGeometry) return;
    m_rasterizer.render(StrokeRasterizer::strokeColor(m_lastShape.color, m_lastShape.opacity), width);
    addDirtyBand();
    m_hasGeometry = false;
}

// Rows touched by the renders so far wait here; a fast replay renders every stroke of a drawing in
// one frame, and sends its rows once.
void GLAndroidSurface::addDirtyBand() {
    int top = 0;
    int bottom = 0;
    if (m_rasterizer.getDirtyBand(top, bottom)) {
        m_strokeTop = std::min(m_strokeTop, top);
        m_strokeBottom = std::max(m_strokeBottom, bottom);
        if (m_uploadTop >= m_uploadBottom) {
            m_uploadTop = top;
            m_uploadBottom = bottom;
        } else {
            m_uploadTop = std::min(m_uploadTop, top);
            m_uploadBottom = std::max(m_uploadBottom, bottom);
        }
    }
    m_rasterizer.resetDirtyRect();
}

// Sends the waiting rows in one band; called before anything else in the frame uses the layer.
void GLAndroidSurface::updateGLTexture() {
    if (m_uploadTop < m_uploadBottom) uploadRows(m_uploadTop, m_uploadBottom);
    m_uploadTop = m_uploadBottom = 0;
}

// The rows are copied now and sent when the renderer gets there, so the upload keeps its place
// among the stroke layer's clears and composites, which the renderer runs in the order queued.
void GLAndroidSurface::uploadRows(int top, int bottom) {
    const int width = m_rasterizer.getUploadWidth();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const unsigned char* from = m_rasterizer.getBuffer() + static_cast<size_t>(top) * rowBytes;
    std::vector<unsigned char> rows(from, from + static_cast<size_t>(bottom - top) * rowBytes);
    const GLuint texture = m_strokeLayer->getSprite()->getTexture()->getName();
    queueRenderWork([texture, top, bottom, width, rows = std::move(rows)]() {
        GL::bindTexture2DN(0, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, width, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        GL::bindTexture2DN(0, 0);
    });
}

size_t GLAndroidSurface::uploadBytes(int top, int bottom) const {
    return bottom > top
               ? static_cast<size_t>(bottom - top) * static_cast<size_t>(m_rasterizer.getUploadWidth()) * 4
               : 0;
}

void GLAndroidSurface::blankoutGLTexture() {
    m_rasterizer.clearBuffer();
    forgetStrokeBand();
    m_rasterizer.resetDirtyRect();
    m_uploadTop = 0;
    m_uploadBottom = m_rasterizer.getUploadHeight();
}

// --- Flush, clear and the undo screens ---

void GLAndroidSurface::commandFlush(const GLSurfaceCommand&) {
    drawAgg();
    updateGLTexture();
    compositeStrokeLayer();
    m_rasterizer.clearBuffer();
    forgetStrokeBand();
}

// The canvas takes the colour it is cleared to: white for a new page, black for the light-peg board.
// White is exact white, as the strokes draw it.
Color4F GLAndroidSurface::clearColour(unsigned rgb565) {
    const agg::rgba8 c = StrokeRasterizer::strokeColor(rgb565 & 0xFFFF, 1.0f);
    return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
}

void GLAndroidSurface::commandClear(const GLSurfaceCommand& cmd) {
    deactivateRenderTarget();
    // Shapes queued before the clear are cleared with the canvas.
    m_batch.clear();
    m_linePoints.clear();
    m_dotCentres.clear();
    const Color4F paper = clearColour(cmd.color);
    m_canvas->clear(paper.r, paper.g, paper.b, 1);
    m_committedCopy->clear(paper.r, paper.g, paper.b, 1);
    getDoubleBuffer()->clear(0, 0, 0, 0);
    m_rasterizer.clearBuffer();
    m_rasterizer.resetDirtyRect();
    forgetStrokeBand();
    // Rows still waiting were cleared with the layer.
    m_uploadTop = m_uploadBottom = 0;
    commandSaveScreen();
}

void GLAndroidSurface::saveScreen() { GLDrawingSurface::saveScreen(); }

void GLAndroidSurface::commandSaveScreen() {
    if (m_savedScreens.empty()) {
        // The screen before the first save is a blank canvas, opaque as the canvas is: undoing the
        // first stroke of a canvas sized anew gives back the white page, not a see-through one.
        RenderTexture* first = makeScreenTexture();
        if (!first) return;
        first->clear(1, 1, 1, 1);
        m_savedScreens.push_back(first);
        m_screenIndex = 1;
    } else {
        m_screenIndex = (m_screenIndex + 1) % 2;
    }
    RenderTexture* target = nullptr;
    if (m_savedScreens.size() == 2) {
        target = m_savedScreens[m_screenIndex];
    } else {
        target = makeScreenTexture();
        if (!target) return;
        m_savedScreens.push_back(target);
    }
    drawInto(target, m_committedCopy);
}

void GLAndroidSurface::createDummyTextures() {
    clearScreens();
    for (int i = 0; i < 2; ++i) {
        RenderTexture* screen = makeScreenTexture();
        if (!screen) return;
        screen->clear(1, 1, 1, 0);
        m_savedScreens.push_back(screen);
    }
    m_screenIndex = 0;
}

// --- Fast play ---

void GLAndroidSurface::processCommandsForFastForward() {
    m_fastFrameBytes = 0;
    while (!m_queue.empty()) {
        if (m_fastFrameBytes >= kFastPlayFrameBytes) {
            // The rest waits for the next frame; what this frame drew goes out with it.
            clearCompositedFromLayer();
            drawAgg();
            updateGLTexture();
            InvokedrawBatched();
            deactivateRenderTarget();
            return;
        }
        const GLSurfaceCommand cmd = m_queue.front();
        m_queue.pop_front();
        switch (cmd.kind) {
            case GLSurfaceCommand::Move: commandMoveTo(cmd); break;
            case GLSurfaceCommand::Line: commandLineTo(cmd); break;
            case GLSurfaceCommand::Dot:
                prepareScreensForReplay();
                commandDrawCircle(cmd);
                break;
            case GLSurfaceCommand::Rectangle: commandDrawRect(cmd); break;
            case GLSurfaceCommand::Clear: {
                m_linePoints.clear();
                m_dotCentres.clear();
                const Color4F paper = clearColour(cmd.color);
                m_canvas->clear(paper.r, paper.g, paper.b, 1);
                blankoutGLTexture();
                m_fastFrameBytes += uploadBytes(0, m_rasterizer.getUploadHeight());
                break;
            }
            case GLSurfaceCommand::SaveScreen:
                if (!compositeFastStroke()) {
                    m_queue.push_front(cmd);
                    return;
                }
                break;
            case GLSurfaceCommand::RestoreScreen:
                commandRestoreScreen();
                m_fastFrameBytes += uploadBytes(0, m_rasterizer.getUploadHeight());
                break;
            default: break;
        }
    }
    // A stroke still in progress shows on the stroke layer, as on the drawer's screen, and goes into
    // the canvas whole at its end: a part composited now would have its seam composited twice.
    clearCompositedFromLayer();
    drawAgg();
    updateGLTexture();
    InvokedrawBatched();
    deactivateRenderTarget();
    __NotificationCenter::getInstance()->postNotification(kPlayedCompleteDrawing);
}

// Each stroke of a fast replay goes into the canvas on its own, as the live stroke did at its
// flush: strokes sharing one pass of the pixel buffer would blend into one another there (the
// maximum rule of translucent ink, rims rounded once instead of twice) and show other pixels than
// the drawer saw. Textured shapes are drawn on the stroke layer first, and the stroke goes in at the
// start of the next frame; false then.
bool GLAndroidSurface::compositeFastStroke() {
    // Textured shapes are drawn into the layer on the GPU, over whatever it holds.
    if (hasBatchedShapes()) clearCompositedFromLayer();
    drawAgg();
    updateGLTexture();
    if (hasBatchedShapes()) {
        InvokedrawBatched();
        deactivateRenderTarget();
        return false;
    }
    // Only the rows the stroke touched change, and only they are cleared for the next one.
    int top = m_strokeTop;
    int bottom = m_strokeBottom;
    const bool wholeLayer = top >= bottom;
    if (wholeLayer) {
        top = 0;
        bottom = m_rasterizer.getUploadHeight();
    }
    m_fastFrameBytes += uploadBytes(top, bottom);
    drawInto(m_canvas, m_strokeLayer, top, bottom);
    // A stroke of the pixel buffer is in the layer only in its rows, which the next stroke's upload
    // replaces whole before its own composite reads them: the layer is cleared once, when the frame's
    // strokes are in. Textured shapes drawn into the layer are cleared at once.
    if (wholeLayer) {
        clearStrokeLayer();
    } else {
        m_layerHoldsComposited = true;
    }
    m_rasterizer.clearRows(top, bottom);
    forgetStrokeBand();
    return true;
}

// The fast pass composites into the canvas alone: the copy behind it takes the picture now, and an
// undo screen is saved of it, so that the undo of the next stroke returns to this picture.
void GLAndroidSurface::endFastPlay() {
    if (!m_fastPlay) return;
    m_fastPlay = false;
    clearCompositedFromLayer();
    drawInto(m_committedCopy, m_canvas);
    commandSaveScreen();
}

// Strokes already in the canvas leave the layer before the frame shows it.
void GLAndroidSurface::clearCompositedFromLayer() {
    if (!m_layerHoldsComposited) return;
    m_layerHoldsComposited = false;
    clearStrokeLayer();
}

void GLAndroidSurface::forgetStrokeBand() {
    m_strokeTop = m_rasterizer.getUploadHeight();
    m_strokeBottom = 0;
}

// --- Textured shapes on the GPU ---

void GLAndroidSurface::internalDrawLineFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    drawFilledShape(cmd, mesh);
}

void GLAndroidSurface::internalDrawCircleFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    drawFilledShape(cmd, mesh);
}

void GLAndroidSurface::drawFilledShape(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    GLProgram* program = m_shaders->getProgram(KDShaderManager::kTextureFill);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    const ShaderUniformLocations& u = m_shaders->getUniforms(KDShaderManager::TextureFill);
    const Color4F colour = getFloatColor(cmd);
    program->setUniformLocationWith4f(u.color, colour.r, colour.g, colour.b, colour.a);
    program->setUniformLocationWith1i(u.texture, 0);
    program->setUniformLocationWith1i(u.textureFill, 1);
    Texture2D* brush = m_brushTextures->getBrushTexture(static_cast<int>(cmd.size));
    Texture2D* fill = m_textureManager->getTextureAdaptor(cmd.texture);
    GL::bindTexture2DN(0, brush ? brush->getName() : 0);
    GL::bindTexture2DN(1, fill ? fill->getName() : 0);
    const KDTexture* texture = cmd.texture;
    if (texture && (texture->getUScale() != 1 || texture->getVScale() != 1)) {
        program->setUniformLocationWith1f(u.textureOffsetX, m_viewport.origin.x);
        program->setUniformLocationWith1f(u.textureOffsetY, m_viewport.origin.y);
        program->setUniformLocationWith1f(u.textureUScale, 1.0f / (texture->getUScale() * m_canvasScaleX));
        const float v = texture->getKeepAspect()
                            ? (m_size.width / m_size.height) * texture->getUScale() * m_canvasScaleY
                            : texture->getVScale() * m_canvasScaleY;
        program->setUniformLocationWith1f(u.textureVScale, 1.0f / v);
    } else {
        program->setUniformLocationWith1f(u.textureOffsetX, 0);
        program->setUniformLocationWith1f(u.textureOffsetY, 0);
        program->setUniformLocationWith1f(u.textureUScale, 1);
        program->setUniformLocationWith1f(u.textureVScale, 1);
    }
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mesh->drawTextured();
    GL::bindTexture2DN(1, 0);
    GL::activeTexture(GL_TEXTURE0);
}

// Stamps keep the stronger of themselves and what the layer holds: the shape is drawn into the other
// texture with blending, then each texture takes the maximum of the shape and the other texture.
void GLAndroidSurface::internalDrawRectTintedFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) {
    RenderTextureDoubleBuffer* layer = getDoubleBuffer();
    const Color4F colour = getFloatColor(cmd);
    Texture2D* texture = m_textureManager->getTextureAdaptor(cmd.texture);

    GLProgram* test = m_shaders->getProgram(KDShaderManager::kTextureAlphaTest);
    test->use();
    test->setUniformsForBuiltins(Mat4::IDENTITY);
    const ShaderUniformLocations& tu = m_shaders->getUniforms(KDShaderManager::TextureAlphaTest);
    test->setUniformLocationWith4f(tu.color, colour.r, colour.g, colour.b, colour.a);
    test->setUniformLocationWith1i(tu.texture, 0);
    GL::bindTexture2DN(0, texture ? texture->getName() : 0);
    glBlendColor(1, 1, 1, cmd.opacity);
    GL::blendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::activeTexture(GL_TEXTURE1);
    layer->swapbuffers();
    mesh->drawTextured();
    layer->swapbuffers();

    GLProgram* max = m_shaders->getProgram(KDShaderManager::kTextureAlphaMax);
    max->use();
    max->setUniformsForBuiltins(Mat4::IDENTITY);
    const ShaderUniformLocations& mu = m_shaders->getUniforms(KDShaderManager::TextureAlphaMax);
    max->setUniformLocationWith4f(mu.color, colour.r, colour.g, colour.b, colour.a);
    max->setUniformLocationWith1i(mu.texture, 0);
    max->setUniformLocationWith1i(mu.textureTest, 1);
    GL::blendFunc(GL_ONE, GL_ZERO);
    for (int pass = 0; pass < 2; ++pass) {
        GL::bindTexture2DN(1, layer->getBackBuffer()->getName());
        mesh->drawTextured();
        layer->swapbuffers();
        mesh->reverse();
    }
    GL::bindTexture2DN(1, 0);
    GL::activeTexture(GL_TEXTURE0);
}
