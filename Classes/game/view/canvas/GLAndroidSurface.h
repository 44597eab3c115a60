#pragma once

#include <cstddef>
#include <list>
#include <vector>

#include "game/view/canvas/GLDrawingSurface.h"
#include "game/view/canvas/StrokeRasterizer.h"

class RenderTextureDoubleBuffer;

// The canvas surface the game uses: plain strokes and dots are rasterised on the CPU with AGG into a
// premultiplied RGBA buffer the size of the canvas in pixels, and only the band of rows touched since
// the last upload goes into the stroke layer's texture. Textured shapes keep the GPU path. Adds the
// undo screens, clearing, and the fast-forward mode of replays.
class GLAndroidSurface : public GLDrawingSurface {
public:
    // A frame of a fast replay takes strokes until their rows add up to this many bytes (about one
    // canvas of 960 x 640 pixels): each composited stroke's rows are copied until the renderer sends
    // them, so the bound holds the memory a frame keeps and the work it does, however much ink the
    // drawing has; a drawing full of ink comes back over a few seconds of frames instead of in one
    // long frame.
    static constexpr size_t kFastPlayFrameBytes = 2u * 1024u * 1024u;

    static GLAndroidSurface* create(const cocos2d::Size& size);

    void update(float dt) override;
    void reInitDrawingBrushes() override;
    bool initWithSize(const cocos2d::Size& size) override;
    void processCommands() override;
    void commandLineTo(const GLSurfaceCommand& cmd) override;
    void commandDrawCircle(const GLSurfaceCommand& cmd) override;
    void commandClear(const GLSurfaceCommand& cmd) override;
    void commandFlush(const GLSurfaceCommand& cmd) override;
    void internalDrawLineFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) override;
    void internalDrawCircleFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) override;
    void internalDrawRectTintedFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh) override;
    cocos2d::RenderTexture* createTransparentLayer(int w, int h, cocos2d::Texture2D::PixelFormat format) override;
    void ReinitState() override { m_screensPrepared = false; }
    void saveScreen() override;

    virtual void processCommandsForFastForward();
    virtual void commandSaveScreen();
    // A drawing put back whole has been drawn by the fast pass: its picture is what the next stroke's
    // undo returns to, and strokes take the normal pass again. Called with the queue run out.
    void endFastPlay();

    RenderTextureDoubleBuffer* getDoubleBuffer() const;
    const StrokeRasterizer& getRasterizer() const { return m_rasterizer; }
    // The bytes of rows the last fast pass sent: its share of the frame's budget.
    size_t getFastFrameBytes() const { return m_fastFrameBytes; }
    // The bytes of the whole stroke layer's rows, the most one stroke can send.
    size_t getLayerBytes() const { return uploadBytes(0, m_rasterizer.getUploadHeight()); }

protected:
    GLAndroidSurface();
    ~GLAndroidSurface() override;

private:
    // Runs a command of the normal pass; false when the pass ends with it.
    bool runCommand(const GLSurfaceCommand& cmd, bool first);
    // A flush, a save or an undo: each runs first in a pass of its own.
    void runScreenCommand(const GLSurfaceCommand& cmd);
    void prepareScreensForReplay();
    void renderOwnPass();
    static cocos2d::Color4F clearColour(unsigned rgb565);
    void drawAgg();
    void addDirtyBand();
    void updateGLTexture();
    void uploadRows(int top, int bottom);
    size_t uploadBytes(int top, int bottom) const;
    void blankoutGLTexture();
    bool compositeFastStroke();
    void clearCompositedFromLayer();
    void forgetStrokeBand();
    void createDummyTextures();
    void drawFilledShape(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);

    StrokeRasterizer m_rasterizer;
    bool m_hasGeometry = false;
    // Rows rendered but not yet sent to the stroke layer, [top, bottom); empty when top >= bottom.
    int m_uploadTop = 0;
    int m_uploadBottom = 0;
    // Rows rendered since the stroke layer last went into the canvas, [top, bottom).
    int m_strokeTop = 0;
    int m_strokeBottom = 0;
    std::vector<cocos2d::Vec2> m_linePoints;
    std::vector<cocos2d::Vec2> m_dotCentres;
    bool m_hasQcom = false;
    bool m_screensPrepared = false;
    // Bytes of rows the current frame of a fast replay has sent so far.
    size_t m_fastFrameBytes = 0;
    // The stroke layer still holds rows of strokes a fast replay has put into the canvas.
    bool m_layerHoldsComposited = false;
};
