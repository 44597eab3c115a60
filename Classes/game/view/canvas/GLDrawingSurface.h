#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/RenderTexture.h"
#include "game/view/canvas/CocosSurfaceAdaptor.h"
#include "game/view/canvas/GLSurfaceCommand.h"
#include "game/view/canvas/IDrawingSurface.h"
#include "renderer/CustomCommand.h"

class MessageSendEvent;
#include "renderer/Texture2D.h"

class BrushTextureManager;
class CCTextureManager;
class KDBatchedMesh;
class KDBatchedMeshManager;
class KDMesh;
class KDShaderManager;
class LineMesh;
class QuadMesh;
class RenderWorkQueue;

// The canvas node. Drawing calls only queue commands, which run once per frame from the node's
// update, so live drawing and fast replays share one path. Textured shapes are drawn on the GPU as
// batched meshes into a transparent stroke layer, which each flush composites into the canvas and
// into the committed copy behind it (the source of the undo screens).
class GLDrawingSurface : public cocos2d::Node, public IDrawingSurface, public CocosSurfaceAdaptor {
public:
    static const char* const kPlayedCompleteDrawing;
    static const char* const kStartFastPlay;
    static const char* const kSaveForShareSuccess;

    virtual void StopScheduler();
    virtual void StartScheduler();
    void reInitDrawingBrushes() override;
    virtual bool initWithSize(const cocos2d::Size& size);
    virtual void processCommands();
    virtual void commandMoveTo(const GLSurfaceCommand& cmd);
    virtual void commandLineTo(const GLSurfaceCommand& cmd);
    virtual void commandDrawRect(const GLSurfaceCommand& cmd);
    virtual void commandDrawCircle(const GLSurfaceCommand& cmd);
    virtual void commandClear(const GLSurfaceCommand& cmd);
    virtual void commandFlush(const GLSurfaceCommand& cmd);
    virtual void commandCleanupTexs(const GLSurfaceCommand& cmd);
    virtual void internalDrawLineSolid(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    virtual void internalDrawLineFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    virtual void internalDrawCircleSolid(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    virtual void internalDrawCircleFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    virtual void internalDrawRectTintedFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    virtual cocos2d::RenderTexture* createTransparentLayer(int w, int h,
                                                           cocos2d::Texture2D::PixelFormat format);
    virtual void ReinitState() {}

    // IDrawingSurface
    void moveTo(float x, float y) override;
    void lineTo(float x, float y) override;
    void lineToTextureFill(float x, float y, KDTexture* texture) override;
    void drawCircle(float x, float y) override;
    void drawCircle(float x, float y, float r) override;
    void drawCircleTextureFill(float x, float y, KDTexture* texture) override;
    void drawCircleTextureFill(float x, float y, float r, KDTexture* texture) override;
    void drawRect(float x, float y, float w, float h) override;
    void clear(unsigned colour) override;
    void flush() override;
    void drawTexture(KDTexture* texture, float x, float y, float w, float h, bool tinted,
                     float rotation) override;
    void begin() override {}
    void end() override {}
    void setToolColor(unsigned colour) override { m_toolColor = colour; }
    unsigned getToolColor() override { return m_toolColor; }
    void setToolSize(float size) override { m_toolSize = size; }
    float getToolSize() override { return m_toolSize; }
    void highlighterModeEnabled(bool enabled) override { m_opacity = enabled ? 0.25f : 1.0f; }
    unsigned getClearColor() override { return m_clearColor; }
    float getWidth() override { return getContentSize().width; }
    float getHeight() override { return getContentSize().height; }
    float getPenLocationX() override { return 0; }
    float getPenLocationY() override { return 0; }
    void fadingInkModeEnabled(bool) override {}
    void isInteractive(bool interactive) override { m_interactive = interactive; }

    // CocosSurfaceAdaptor
    void setSurfaceSize(const cocos2d::Size& size) override;
    void setViewport(const cocos2d::Rect& viewport) override { m_viewport = viewport; }
    void setCanvasScale(float x, float y) override {
        m_canvasScaleX = x;
        m_canvasScaleY = y;
    }
    void saveScreen() override;
    int getScreenTextureIndex() override;
    void applyScreenAtIndex(int index) override;
    bool saveSurfaceToFile(std::string path) override;
    void wipeLeftOfLine(const cocos2d::Vec2& from, const cocos2d::Vec2& to) override;
    void fadeScreen(float) override {}
    float getColorCoverage(int colour) override;
    void reset() override { m_queue.clear(); }

    void update(float dt) override;

    void addCommand(const GLSurfaceCommand& cmd) { m_queue.push_back(cmd); }
    // Queues an undo: the canvas goes back to the screen saved before the last stroke once the
    // commands before it have run, so it costs one command of a frame's work however long the queue.
    void undoLastStroke();
    // Runs the whole queue now, the flushes and saves that wait for a pass of their own included.
    void processQueuedCommands();
    void clearScreens();
    void setGLEnable(int bit);
    void setGLDisable(int bit);
    static cocos2d::Color4F getFloatColor(const GLSurfaceCommand& cmd);

    const std::list<GLSurfaceCommand>& getQueue() const { return m_queue; }
    cocos2d::RenderTexture* getCanvas() const { return m_canvas; }
    cocos2d::RenderTexture* getCommittedCopy() const { return m_committedCopy; }
    cocos2d::RenderTexture* getStrokeLayer() const { return m_strokeLayer; }
    const std::vector<cocos2d::RenderTexture*>& getSavedScreens() const { return m_savedScreens; }
    int getScreenIndex() const { return m_screenIndex; }
    bool isFastPlay() const { return m_fastPlay; }
    void startFastPlay() { m_fastPlay = true; }
    bool isSharePending() const { return m_sharePending; }
    float getCanvasScaleX() const { return m_canvasScaleX; }
    float getCanvasScaleY() const { return m_canvasScaleY; }
    const cocos2d::Rect& getViewport() const { return m_viewport; }

protected:
    GLDrawingSurface();
    ~GLDrawingSurface() override;

    void onStartFastPlay(cocos2d::Ref* sender);
    // The completion of an export: a written share file asks for the post's text, any other file goes to
    // the photo library when the player allowed it.
    void onSurfaceSaved(const std::string& fullPath, bool written);
    // The text asked for a share: posts the exported file with it, unless it is empty (cancelled).
    void onShareText(MessageSendEvent* event);

    void queueShape(GLSurfaceCommand cmd);
    void runImmediately();
    void addToBatch(const KDMesh* mesh);
    bool hasBatchedShapes() const;
    void InvokedrawBatched();
    void drawBatched(const std::vector<KDBatchedMesh*>& meshes, const GLSurfaceCommand& shape);
    void deactivateRenderTarget();
    void internalDrawRectSolid(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    void internalDrawRectFilled(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    void drawBrushShape(const GLSurfaceCommand& cmd, KDBatchedMesh* mesh);
    // The part of a flush that every surface runs: the layer goes into the canvas and the copy.
    void compositeStrokeLayer();
    // Draws one render texture's picture into another, in the renderer's order; only rows [top,
    // bottom) of the stroke layer's, counted from the canvas's top, when the band is not empty.
    void drawInto(cocos2d::RenderTexture* target, cocos2d::RenderTexture* source, int top = 0,
                  int bottom = 0);
    void clearStrokeLayer();
    // Puts the screen saved before the last stroke back on the canvas and its copy.
    void commandRestoreScreen();
    cocos2d::RenderTexture* makeScreenTexture();
    void keepUntilFrameEnds();
    // Queued render commands run now, so a read-back sees everything drawn so far.
    static void renderPending();

    struct TextureDraw {
        unsigned target = 0;
        int width = 0;
        int height = 0;
        unsigned source = 0;
        float maxS = 1;
        float maxT = 1;
        bool flipped = false;
        cocos2d::BlendFunc blend;
        // Target rows [first, first + count) from its bottom; all when count is 0.
        int firstRow = 0;
        int rowCount = 0;
    };
    // Binds the surface's own framebuffer to a texture; returns the framebuffer bound before.
    unsigned bindScratchTarget(unsigned texture);
    void clearTexture(unsigned texture);
    void runTextureDraw(const TextureDraw& draw);

    // Hands work to the renderer, in order with the stroke layer's own render commands.
    void queueRenderWork(std::function<void()> work);

    unsigned m_clearColor = 0;
    unsigned m_toolColor = 0;
    float m_toolSize = 1.0f;
    float m_opacity = 1.0f;
    // An exported share file waits for its text.
    bool m_sharePending = false;
    std::string m_sharePath;
    float m_penX = 0;
    float m_penY = 0;
    cocos2d::Rect m_viewport;
    float m_canvasScaleX = 0;
    float m_canvasScaleY = 0;
    cocos2d::RenderTexture* m_canvas = nullptr;
    cocos2d::RenderTexture* m_committedCopy = nullptr;
    cocos2d::RenderTexture* m_strokeLayer = nullptr;
    std::unique_ptr<CCTextureManager> m_textureManager;
    std::unique_ptr<BrushTextureManager> m_brushTextures;
    std::unique_ptr<KDShaderManager> m_shaders;
    std::unique_ptr<QuadMesh> m_quadMesh;
    std::unique_ptr<LineMesh> m_lineMesh;
    std::list<GLSurfaceCommand> m_queue;
    cocos2d::Size m_size;
    bool m_targetActive = false;
    unsigned m_blendEquation = 0x8006;  // GL_FUNC_ADD
    unsigned m_enabledBits = 1;
    int m_screenIndex = 0;
    std::vector<cocos2d::RenderTexture*> m_savedScreens;
    std::unique_ptr<KDBatchedMeshManager> m_meshManager;
    std::vector<KDBatchedMesh*> m_batch;
    GLSurfaceCommand m_lastShape;
    // Owned (retained); outlives the surface until the frame that holds its work is drawn.
    RenderWorkQueue* m_renderWork = nullptr;
    // Made on first use; binds the target of the surface's own draws and clears.
    unsigned m_scratchFramebuffer = 0;
    cocos2d::Vec2 m_centre;
    bool m_fastPlay = false;
    bool m_interactive = false;
};
