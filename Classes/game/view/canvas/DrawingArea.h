#pragma once

#include <boost/shared_ptr.hpp>
#include <functional>
#include <list>
#include <string>

#include "2d/Layer.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace cocos2d {
class Sprite;
class Touch;
class Event;
struct Color3B;
}  // namespace cocos2d
class AbstractGameboardInfoView;
class CocosSurfaceAdaptor;
class DrawingCommand;
class DrawingToolManager;
class GLAndroidSurface;
class IDrawingSurface;
class IDrawingTool;
class InkMeter;
class ToolColorChangeEvent;
class ToolEraserEnabledEvent;
class ToolSizeChangeEvent;
class ToolTrashEvent;
class ToolUndoEvent;

// The canvas layer of the board screens. For the local player it turns touches into calls on the
// current drawing tool and into drawing commands for its drawing target, which records them; for a
// replay the board feeds the recorded commands into the same operations, so that the same tools
// paint the same strokes. It keeps the tool settings, enforces the ink limit and runs the trash
// animations.
class DrawingArea : public cocos2d::Layer {
public:
    using TargetFunction = void (cocos2d::Ref::*)(DrawingCommand*);

    // The drawing board's services that the area calls: the ink bar, the board's panels, the out-of-ink
    // send and the board's undo. Plugged in at start-up; empty slots do nothing.
    struct Links {
        std::function<InkMeter*()> createInkMeter;
        std::function<void(InkMeter*, float)> setMeterValue;
        // The info view's ink bar; called only when the view is the drawing board's.
        std::function<void(AbstractGameboardInfoView*, InkMeter*)> addInkMeterNode;
        std::function<void(AbstractGameboardInfoView*, InkMeter*)> removeInkMeterNode;
        std::function<void(AbstractGameboardInfoView*, bool)> enableAllInputControls;
        // In place of the error dialog (text key, style, completion); empty: the dialog itself.
        std::function<void(const std::string&, int, std::function<void()>)> showErrorMessage;
        // The "out_of_ink_menu" completion: sends the drawing as it is.
        std::function<void()> sendDrawingForcefully;
        // The drawing screen's undo, on the drawing target: true when the recording took a stroke back.
        std::function<bool(cocos2d::Ref*)> onDrawingAreaUndo;
    };
    static Links& GetLinks();

    static constexpr int kDefaultPenSize = 160;
    static constexpr float kTrashDuration = 1.0f;

    static DrawingArea* drawingAreaWithSize(const cocos2d::Size& size);

    DrawingArea();
    ~DrawingArea() override;

    bool initWithSize(const cocos2d::Size& size);
    void setActiveSurface(GLAndroidSurface* surface);
    void setDrawingTarget(cocos2d::Ref* target, TargetFunction function);
    void setInfoViewPointer(AbstractGameboardInfoView* view) { m_infoView = view; }
    void setIsInteractive(bool interactive);
    // Nothing on the canvas can be taken back until the player's next stroke: a drawing put back
    // whole (a kept drawing) has no earlier picture of its own to return to.
    void disableUndoUntilNextStroke();
    // A drawing put back whole (a kept drawing): the commands the board feeds it from now on are
    // drawn as a fast replay, a frame's budget at a time, while neither the canvas nor the board's
    // controls take input.
    void beginRestoringDrawing();
    // The board has fed the whole drawing: once it is drawn, the canvas takes touches and the
    // controls their input again, with nothing to take back until the player's next stroke.
    void takeTouchesOnceRestored();
    bool isRestoringDrawing() const { return m_restoring; }

    void update(float) override;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event) override;
    virtual bool getIsInteractive() const { return m_interactive; }

    // Tool settings: queued, and applied at the next pen down. local is the player's own choice.
    void setToolSize(int size, bool local);
    void setToolColor(unsigned colour, bool local);
    void setEraserEnabled(bool on, bool local);
    void setTool(int toolId, bool local);
    void setToolVisualId(std::string& id, bool local);

    void remotePenDown(float x, float y);
    void penDown(float x, float y, bool local, bool remote);
    void penMove(float x, float y, bool remote);
    void penUp();

    void reset();
    // Records a page clear and clears the canvas to white.
    void clear(unsigned colour);
    void trashDrawing();
    void doPageTear();
    // A send while the page tears ends the tear at once: the clear is recorded and shown before the
    // drawing goes, and the canvas stays closed to touches. False when no tear runs.
    bool finishPageTear();
    void setDrawingSize(float width, float height);
    void resizeDrawingArea(const cocos2d::Size& size, int scalingMode);
    void resizeDrawingVisibleArea(cocos2d::Size visible);
    void showBGLeftAndRight(bool show);
    void setSideStripsColor(const cocos2d::Color3B& colour);
    cocos2d::Size GetDrawingArea() const { return m_areaSize; }
    cocos2d::Size GetDrawingVisibleArea() const { return m_visibleAreaSize; }
    bool getCachedSizes(int& penSize, int& eraserSize) const;

    unsigned getClearColor();
    void updateScreenBuffer(int index);
    int getCurrentScreenBufferIndex();
    float getSurfaceColorCoverage(int colour);
    bool saveSurfaceToDisk(std::string path);
    void ReinitDrawingBrushes();
    void RestartDrawingScheduler();
    void enableAllInputControls(bool enable);
    void inkMeterCreateAndShowWarning(float usage);
    void inkMeterRemove();

    GLAndroidSurface* getSurfaceNode() const { return m_surfaceNode; }
    IDrawingTool* getCurrentTool() const { return m_currentTool; }
    int getToolId() const { return m_toolId; }
    bool isPenDown() const { return m_penDown; }
    bool isTrashRunning() const { return m_trashRunning; }
    InkMeter* getInkMeter() const { return m_inkMeter; }
    float getScaleXFactor() const { return m_scaleX; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }

private:
    using Queue = std::list<boost::shared_ptr<DrawingCommand>>;

    void sendCommand(DrawingCommand* command);
    void queueSetting(boost::shared_ptr<DrawingCommand> command, bool local);
    struct ToolState;
    ToolState finalToolState(const Queue& queue, ToolState state, unsigned clearColour) const;
    void applySetting(DrawingCommand* command, bool forward, bool& penMode, unsigned clearColour);
    void sendSettingsSummary(const ToolState& start, const ToolState& wanted, unsigned clearColour);
    void updateToolSettings(bool forward);
    void applyPenSize(int size);
    // Where a replayed drawing is fitted: the visible part of the canvas, or the whole area.
    cocos2d::Size fittingSize() const;
    float currentUsage() const;
    // The touch's view position as recorded: less the visible origin and the canvas offset.
    cocos2d::Vec2 recordedPosition(const cocos2d::Vec2& view) const;
    // Where the touch is drawn: the recorded position in the whole points the track keeps.
    cocos2d::Vec2 strokePosition(const cocos2d::Vec2& view) const;
    bool isInsideSurface(const cocos2d::Vec2& view);
    // The stroke ends where the ink ran out; the out-of-ink popup offers to send the drawing.
    void endStrokeOutOfInk(cocos2d::Touch* touch, cocos2d::Event* event);
    // Under the low-ink limit: false when the stroke was ended by the first warning.
    bool checkLowInk(float usage, cocos2d::Touch* touch, cocos2d::Event* event);
    void updateTrashAnim(float dt);
    // The torn page goes and the canvas is cleared; it takes touches again when asked.
    void endPageTear(bool interactive);
    void registerEvents();
    void unregisterEvents();
    void onLocaleChange(cocos2d::Ref* sender);
    void onToolSizeChange(ToolSizeChangeEvent* event);
    void onToolColorChange(ToolColorChangeEvent* event);
    void onToolEraserEnabled(ToolEraserEnabledEvent* event);
    void onToolTrash(ToolTrashEvent* event);
    void onToolUndo(ToolUndoEvent* event);

    cocos2d::Ref* m_target = nullptr;
    TargetFunction m_targetFunction = nullptr;
    bool m_penDown = false;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_offsetX = 0;
    float m_offsetY = 0;
    IDrawingSurface* m_surface = nullptr;
    CocosSurfaceAdaptor* m_adaptor = nullptr;
    GLAndroidSurface* m_surfaceNode = nullptr;
    cocos2d::Size m_areaSize;
    cocos2d::Size m_drawnSize;
    // The width pen sizes are scaled by: the area's for the local player.
    float m_penWidthBase = 0;
    cocos2d::Size m_visibleAreaSize;
    cocos2d::Sprite* m_pageTear = nullptr;
    float m_canvasOffsetX = 0;
    float m_canvasOffsetY = 0;
    cocos2d::Sprite* m_leftStrip = nullptr;
    cocos2d::Sprite* m_rightStrip = nullptr;
    IDrawingTool* m_currentTool = nullptr;
    int m_scalingMode = 0;
    float m_visibleOriginX = 0;
    float m_visibleOriginY = 0;
    unsigned m_toolColor = 0;
    int m_penSize = kDefaultPenSize;
    int m_eraserSize = kDefaultPenSize;
    bool m_resendSettings = false;
    AbstractGameboardInfoView* m_infoView = nullptr;
    InkMeter* m_inkMeter = nullptr;
    bool m_lowInkWarningShown = false;
    bool m_interactive = false;
    bool m_sendSizeOnFirstTouch = true;
    int m_toolId = 1;
    float m_trashTime = 0;
    float m_trashDuration = kTrashDuration;
    bool m_trashRunning = false;
    bool m_undoDisabled = false;
    // Whether the canvas took touches when the running page tear began.
    bool m_tearWasInteractive = false;
    // A drawing put back whole is being drawn; fed is set once the board has given all of it.
    bool m_restoring = false;
    bool m_restoreFed = false;
    bool m_touchesAfterRestore = false;
    DrawingToolManager* m_toolManager = nullptr;
    Queue m_playbackQueue;
    Queue m_localQueue;
    bool m_eventsRegistered = false;
};
