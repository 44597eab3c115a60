/*
 * Draws strokes on one canvas, from touches or from a replay, and reports what the local player
 * does to a target as drawing commands. Tool settings wait in a local or a playback queue until a
 * pen down applies them through updateToolSettings. A touch is turned into canvas coordinates,
 * handed to the current tool and sent on, and the pen up flushes the surface and saves a screen.
 * Sizing sets the scale and offsets that strokes use, so it comes before drawing; reset picks the
 * tool and starts the update schedule.
 */
#include "game/view/canvas/DrawingArea.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Helpers/KDBridgeGameToApp.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "base/Touch.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/canvas/GLAndroidSurface.h"
#include "game/view/drawingtools/DrawingToolManager.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/IDrawingTool.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolTrashEvent.h"
#include "game/view/drawingtools/ToolTrashNotifyEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"

using namespace cocos2d;

namespace {

const char* const kPenDownNotification = GameboardNotificationNames::PenDown;
const char* const kPenUpNotification = GameboardNotificationNames::PenUp;
const char* const kHideSizePanelNotification = GameboardNotificationNames::HideSizePanel;
const char* const kPauseForTrashNotification = GameboardNotificationNames::PauseForTrash;
const char* const kUnpauseForTrashNotification = GameboardNotificationNames::UnpauseForTrash;
const char* const kLocaleChangeNotification = GameboardNotificationNames::LocaleChange;
const char* const kPageTearFrame = "UIAtlas/Page-Tear.png";
const char* const kFillRectFrame = "fill_rect.png";
const char* const kLowInkText = "low_ink_menu";
const char* const kOutOfInkText = "out_of_ink_menu";
// White in RGB565.
constexpr unsigned kWhite565 = 0xFFFF;
// Both limits are compared with the recorder's usage as a fraction, though its getter speaks of a
// percentage: 0.75 brings the low ink warning, and from 1.0 a local pen down draws nothing.
constexpr float kLowInk = 0.75f;
constexpr float kFullInk = 1.0f;
constexpr float kUpdateInterval = 1.0f / 30;
constexpr float kTrashAnimInterval = 1.0f / 60;
// Marks the page tear sequence so that finishPageTear can find it and stop it.
constexpr int kPageTearActionTag = 0x7EA2;

void post(const char* name) {
    __NotificationCenter::getInstance()->postNotification(name);
}

// An atlas frame, or an empty sprite where the atlas is not loaded.
Sprite* drawingAreaFrameSprite(const char* name) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    // An empty sprite has a content size of zero, so code that scales to a frame's size tests it
    // before dividing.
    return sprite ? sprite : Sprite::create();
}

// The types used here are 1 canvas size, 2 tool size, 3 colour, 4 pen down, 5 pen up, 9 eraser on,
// 10 eraser off, 12 clear and 14 tool change.
boost::shared_ptr<DrawingCommand> makeCommand(uint32_t type) {
    return boost::shared_ptr<DrawingCommand>(new DrawingCommand(type));
}

// The ink warnings are the game's error dialog in its low, non-modal look.
void showInkPopup(const char* key, std::function<void()> done) {
    const DrawingArea::Links& links = DrawingArea::GetLinks();
    if (links.showErrorMessage) {
        links.showErrorMessage(key, EP_NonModalLow, std::move(done));
        return;
    }
    std::function<void(void*)> completion;
    // Wrapped only when there is something to run: calling an empty std::function throws, so with
    // no callback the completion stays empty too.
    if (done) completion = [done](void*) { done(); };
    ErrorPopup::ShowErrorMessage(key, completion, EP_NonModalLow);
}

}  // namespace

// One set of callbacks, made on the first call and shared by every drawing area. A link may be
// empty, so callers test it before use.
DrawingArea::Links& DrawingArea::GetLinks() {
    static Links links;
    return links;
}

DrawingArea* DrawingArea::drawingAreaWithSize(const Size& size) {
    auto* area = new (std::nothrow) DrawingArea();
    if (area && area->initWithSize(size)) {
        // The caller gets an autoreleased node and must retain it or add it to a parent to keep
        // it.
        area->autorelease();
        return area;
    }
    delete area;
    return nullptr;
}

DrawingArea::DrawingArea() : m_toolManager(DrawingToolManager::sharedToolManager()) {
    m_toolManager->setFilePath(TRQBridgeGameToApp::getBridge()->getPatcherPath());
    m_toolManager->initializeTools(KDBridgeGameToApp::getBridge()->getToolConfiguration().c_str());
    m_toolId = 1;
    // The notification center is given this object's address, so the destructor has to remove the
    // observer again.
    __NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(DrawingArea::onLocaleChange),
                                                     kLocaleChangeNotification, nullptr);
}

DrawingArea::~DrawingArea() {
    // Dropped first, so nothing that runs during the teardown can still send a command to the
    // target.
    m_target = nullptr;
    m_targetFunction = nullptr;
    unscheduleAllCallbacks();
    DrawingToolManager::destroy();
    __NotificationCenter::getInstance()->removeObserver(this, kLocaleChangeNotification);
    unregisterEvents();
    m_playbackQueue.clear();
    m_localQueue.clear();
}

// Fails when the base layer or the surface cannot be made; drawingAreaWithSize then deletes the
// half-built area. Touches and events are hooked up last, once the nodes their handlers use exist.
bool DrawingArea::initWithSize(const Size& size) {
    if (!Layer::init()) return false;
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    m_visibleOriginX = origin.x;
    m_visibleOriginY = origin.y;
    DrawingToolSize::ComputeMinMaxPenSize(static_cast<int>(size.width));
    m_areaSize = m_drawnSize = size;
    m_penWidthBase = size.width;
    setContentSize(size);
    GLAndroidSurface* surface = GLAndroidSurface::create(size);
    if (!surface) return false;
    setActiveSurface(surface);
    m_pageTear = drawingAreaFrameSprite(kPageTearFrame);
    // Anchored and placed at the top left corner, so the sprite grows to the right and down when
    // updateTrashAnim scales it.
    m_pageTear->setAnchorPoint(Vec2(0, 1));
    m_pageTear->setPosition(Vec2(0, size.height));
    m_pageTear->setVisible(false);
    addChild(m_pageTear);
    for (Sprite** strip : {&m_leftStrip, &m_rightStrip}) {
        *strip = drawingAreaFrameSprite(kFillRectFrame);
        (*strip)->setColor(Color3B(235, 235, 235));
        (*strip)->setAnchorPoint(Vec2(0, 0));
        (*strip)->setVisible(false);
        addChild(*strip);
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // A cancelled touch ends like a lifted one, so a stroke the system interrupts is still
    // flushed, saved and sent.
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    registerEvents();
    return true;
}

// Every handler registered here needs its matching line in unregisterEvents, or the manager would
// keep calling an area that is gone.
void DrawingArea::registerEvents() {
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent(this, &DrawingArea::onToolSizeChange);
    events->RegisterForEvent(this, &DrawingArea::onToolColorChange);
    events->RegisterForEvent(this, &DrawingArea::onToolEraserEnabled);
    events->RegisterForEvent(this, &DrawingArea::onToolTrash);
    events->RegisterForEvent(this, &DrawingArea::onToolUndo);
    m_eventsRegistered = true;
}

void DrawingArea::unregisterEvents() {
    // The flag keeps a second call from unregistering the same handlers again.
    if (!m_eventsRegistered) return;
    EventManager* events = EventManager::GetInstance();
    events->UnRegisterForEvent(this, &DrawingArea::onToolSizeChange);
    events->UnRegisterForEvent(this, &DrawingArea::onToolColorChange);
    events->UnRegisterForEvent(this, &DrawingArea::onToolEraserEnabled);
    events->UnRegisterForEvent(this, &DrawingArea::onToolTrash);
    events->UnRegisterForEvent(this, &DrawingArea::onToolUndo);
    m_eventsRegistered = false;
}

void DrawingArea::onToolSizeChange(ToolSizeChangeEvent* event) {
    // True marks a choice made by the local player: it waits in m_localQueue until
    // updateToolSettings runs.
    setToolSize(event->size, true);
}
void DrawingArea::onToolColorChange(ToolColorChangeEvent* event) {
    setToolColor(event->color, true);
}
void DrawingArea::onToolEraserEnabled(ToolEraserEnabledEvent* event) {
    setEraserEnabled(event->enabled, true);
}
void DrawingArea::onToolTrash(ToolTrashEvent*) {
    doPageTear();
}

// The canvas takes back only the stroke the recording took back: with no stroke's step stored (a
// second undo, an undo after a trash or before the first stroke) the screen saved before the last
// stroke is not the picture the track holds. The undo waits in the surface's queue behind the last
// stroke's flush and save (a pen up in this frame), so it takes back that stroke, and it costs one
// command of a frame's work however long the queue.
void DrawingArea::onToolUndo(ToolUndoEvent*) {
    if (!m_interactive || m_trashRunning || m_penDown || !m_surfaceNode || m_undoDisabled) return;
    const Links& links = GetLinks();
    // The recording decides: with no target, no link or a refusal the canvas stays as it is, so
    // picture and recording do not drift apart.
    if (!m_target || !links.onDrawingAreaUndo || !links.onDrawingAreaUndo(m_target)) return;
    m_surfaceNode->undoLastStroke();
}

void DrawingArea::onLocaleChange(Ref*) {
    // From here sendCommand drops what it is given and undo is refused, until setDrawingTarget
    // names a target again.
    m_target = nullptr;
    m_targetFunction = nullptr;
}

// The same object is kept under three pointers: as a node, as the surface the tools draw on and as
// the adaptor. addChild retains it, which keeps them valid while it stays a child.
void DrawingArea::setActiveSurface(GLAndroidSurface* surface) {
    m_surfaceNode = surface;
    m_surface = surface;
    m_adaptor = surface;
    m_surface->setToolSize(DrawingToolSize::scaleSizeToScreen(kDefaultPenSize, m_areaSize.width));
    surface->setAnchorPoint(Vec2(0, 0));
    surface->setPosition(Vec2(0, 0));
    addChild(surface);
}

// The target is held by a plain pointer and not retained, so whoever sets it must clear or replace
// it before the target is destroyed.
void DrawingArea::setDrawingTarget(Ref* target, TargetFunction function) {
    m_target = target;
    m_targetFunction = function;
}

void DrawingArea::disableUndoUntilNextStroke() {
    // Cleared by the next local pen down; a replayed stroke leaves it set.
    m_undoDisabled = true;
    // The undo control goes off as it does when the page is emptied.
    ToolTrashNotifyEvent notify;
    EventManager::GetInstance()->FireEvent<ToolTrashNotifyEvent>(&notify);
}

// Restoring takes three steps: this call closes the input and starts fast play, the caller feeds
// the drawing and calls takeTouchesOnceRestored, and update ends the restore once the surface's
// queue has run empty.
void DrawingArea::beginRestoringDrawing() {
    setIsInteractive(false);
    m_restoring = true;
    m_restoreFed = false;
    // Set after setIsInteractive(false), which would clear it if a restore were already running.
    m_touchesAfterRestore = true;
    enableAllInputControls(false);
    if (m_surfaceNode) m_surfaceNode->startFastPlay();
}

void DrawingArea::takeTouchesOnceRestored() {
    if (!m_restoring) return;
    // Tells update that the drawing has been handed over. Without it, a queue that is empty
    // because nothing was fed yet would count as a finished restore.
    m_restoreFed = true;
    // Run at once, so a drawing whose queue is already empty opens the input now and not at the
    // next tick.
    update(0);
}

void DrawingArea::update(float) {
    if (!m_restoring || !m_restoreFed || !m_surfaceNode || !m_surfaceNode->getQueue().empty()) return;
    m_restoring = false;
    m_surfaceNode->endFastPlay();
    // setIsInteractive(false) during the restore cleared this flag, so the input stays closed
    // although the drawing is complete.
    if (!m_touchesAfterRestore) return;
    setIsInteractive(true);
    enableAllInputControls(true);
    disableUndoUntilNextStroke();
}

void DrawingArea::setIsInteractive(bool interactive) {
    // Closed while a drawing is put back (the drawing is being sent): it stays closed once drawn.
    if (!interactive && m_restoring) m_touchesAfterRestore = false;
    m_interactive = interactive;
    // Makes the next summary in pen mode carry colour and size even when neither changed, so the
    // target does not depend on what it was told before.
    if (interactive) m_resendSettings = true;
    if (m_surface) m_surface->isInteractive(interactive);
}

// Several callers pass a command that lives on their stack, so the target must copy what it wants
// to keep before it returns. With no target set the command is dropped.
void DrawingArea::sendCommand(DrawingCommand* command) {
    if (m_target && m_targetFunction) (m_target->*m_targetFunction)(command);
}

// --- Tool settings ---

void DrawingArea::queueSetting(boost::shared_ptr<DrawingCommand> command, bool local) {
    (local ? m_localQueue : m_playbackQueue).push_back(std::move(command));
}

void DrawingArea::setToolSize(int size, bool local) {
    auto command = makeCommand(2);
    command->penSize = size;
    queueSetting(command, local);
}

void DrawingArea::setToolColor(unsigned colour, bool local) {
    auto command = makeCommand(3);
    // Only the low 24 bits count: 0xFF102030 is queued as 0x102030.
    command->color = colour & 0xFFFFFF;
    queueSetting(command, local);
}

void DrawingArea::setEraserEnabled(bool on, bool local) {
    queueSetting(makeCommand(on ? 9 : 10), local);
}

void DrawingArea::setTool(int toolId, bool local) {
    // Changes at once, while m_currentTool follows when the queue is applied, so the two can
    // differ until then.
    m_toolId = toolId;
    auto command = makeCommand(14);
    command->toolId = toolId;
    queueSetting(command, local);
}

void DrawingArea::setToolVisualId(std::string& id, bool local) {
    auto command = makeCommand(DrawingCommand::VISUAL_ID);
    command->visualId = id;
    queueSetting(command, local);
}

// The track keeps a pen size as one of the four sizes (the eraser's first size is none of them):
// the player draws with the size every replay reads back.
void DrawingArea::applyPenSize(int size) {
    if (m_interactive) size = DrawingToolSize::getMappedToolSize(DrawingToolSize::MapToDSPenSize(size));
    // The surface gets the width in screen terms, scaled by m_penWidthBase, while the tool is
    // given the unscaled size.
    if (m_surface) m_surface->setToolSize(DrawingToolSize::scaleSizeToScreen(size, m_penWidthBase));
    if (m_currentTool) m_currentTool->setNormalizedSize(size);
}

// The pen and eraser state at the start of a pen down, and after the queued settings.
struct DrawingArea::ToolState {
    bool penMode = true;
    int penSize = kDefaultPenSize;
    int eraserSize = kDefaultPenSize;
    unsigned colour = 0;
};

// Plays the queue on a copy of the state and touches neither tool nor surface. Order matters, as a
// size belongs to the mode it is queued in: starting with the pen, the types 9, 2 with size 20 and
// 10 end in pen mode with eraserSize 20 and penSize unchanged.
DrawingArea::ToolState DrawingArea::finalToolState(const Queue& queue, ToolState state,
                                                   unsigned clearColour) const {
    for (const auto& command : queue) {
        switch (command->type) {
            case 2:
                (state.penMode ? state.penSize : state.eraserSize) = command->penSize;
                break;
            case 3:
                state.colour = command->color;
                // Choosing the clear colour means erasing.
                state.penMode = state.colour != clearColour;
                break;
            case 9:
                state.penMode = false;
                break;
            case 10:
                state.penMode = true;
                break;
            default:
                break;
        }
    }
    return state;
}

// penMode follows the queue as the summary sees it: the clear colour chosen as the pen's colour
// erases, with the eraser's size, as the opponent's replay draws it.
void DrawingArea::applySetting(DrawingCommand* command, bool forward, bool& penMode, unsigned clearColour) {
    switch (command->type) {
        case 2:
            if (!m_currentTool) return;
            applyPenSize(command->penSize);
            // Remembered only while interactive, so a replay does not overwrite the player's own
            // sizes. Pen and eraser each keep theirs, and the size is stored as asked for, before
            // applyPenSize maps it.
            if (m_interactive) (penMode ? m_penSize : m_eraserSize) = command->penSize;
            return;
        case 3: {
            if (!m_currentTool) return;
            m_currentTool->setColor(command->color, m_surface);
            penMode = command->color != clearColour;
            if (!m_interactive) return;
            m_toolColor = command->color;
            const int size = penMode ? m_penSize : m_eraserSize;
            // A stored size below 1 means none has been chosen yet, and the surface keeps the
            // width it has.
            if (size >= 1) applyPenSize(size);
            return;
        }
        case 9:
        case 10: {
            if (!m_currentTool) return;
            const bool on = command->type == 9;
            penMode = !on;
            if (m_currentTool->getEraserEnabled() != on) m_currentTool->setEraserEnabled(on, m_surface);
            // Each mode brings back its own size: with a pen of 10 and an eraser of 30 stored,
            // switching the eraser on asks for 30 and switching it off asks for 10 again.
            const int size = on ? m_eraserSize : m_penSize;
            if (m_interactive && size >= 1) applyPenSize(size);
            return;
        }
        case 14:
            // The old tool ends on the surface before the new one starts there. If the manager
            // returns null for the id, size, colour and eraser settings and pen downs are skipped
            // until another tool is set.
            if (m_currentTool) m_currentTool->end(m_surface);
            m_currentTool = m_toolManager->getTool(command->toolId);
            if (m_currentTool) m_currentTool->start(m_surface);
            break;
        case DrawingCommand::VISUAL_ID: {
            std::string id = command->visualId;
            if (m_currentTool) m_currentTool->setVisualId(id);
            break;
        }
        default:
            break;
    }
    // Size, colour and eraser return before this point because sendSettingsSummary reports them. A
    // tool change or visual id breaks out of the switch and is passed on as it is.
    if (forward) sendCommand(command);
}

// Size and colour reach the target only as a summary of what changed: an eraser is a colour command
// carrying the clear colour.
void DrawingArea::sendSettingsSummary(const ToolState& start, const ToolState& wanted, unsigned clearColour) {
    // One object serves for both sends with its type changed in between, so the receiver has to
    // read it during the call.
    DrawingCommand summary;
    auto send = [&](uint32_t type) {
        summary.type = type;
        sendCommand(&summary);
    };
    // A change of mode sends the colour and then the size, even if that mode's size is the same as
    // before. Going from a pen of 10 to an eraser of 30 sends the clear colour and 30; without the
    // size the target would go on with 10.
    if (wanted.penMode != start.penMode) {
        summary.color = wanted.penMode ? wanted.colour : clearColour;
        send(3);
        summary.penSize = wanted.penMode ? wanted.penSize : wanted.eraserSize;
        send(2);
    } else if (!wanted.penMode) {
        // A colour picked and then erased over again is not sent here. It goes out with the change
        // back to the pen, which sends the wanted colour.
        summary.penSize = wanted.eraserSize;
        if (wanted.eraserSize != start.eraserSize) send(2);
    } else {
        summary.color = wanted.colour;
        if (wanted.colour != start.colour || m_resendSettings) send(3);
        summary.penSize = wanted.penSize;
        if (wanted.penSize != start.penSize || m_resendSettings) send(2);
    }
}

void DrawingArea::updateToolSettings(bool forward) {
    // The mode picks the queue, not the forward argument; settings in the other queue stay there
    // until the mode changes.
    Queue& queue = m_interactive ? m_localQueue : m_playbackQueue;
    const unsigned clearColour = m_surface ? m_surface->getClearColor() : kWhite565;
    // Has to be read before the queue is applied, since applySetting changes the stored sizes and
    // colour. The summary is the difference between this state and the wanted one.
    ToolState start;
    const bool erasing = m_currentTool && m_currentTool->getEraserEnabled();
    // Erasing has two forms: the tool's eraser is on, or the player has chosen the clear colour as
    // the pen's colour.
    start.penMode = !erasing && !(m_interactive && m_toolColor == clearColour);
    start.penSize = m_penSize > 0 ? m_penSize : kDefaultPenSize;
    start.eraserSize = m_eraserSize > 0 ? m_eraserSize : kDefaultPenSize;
    start.colour = m_toolColor;
    const ToolState wanted = finalToolState(queue, start, clearColour);
    bool penMode = start.penMode;
    for (const auto& command : queue) applySetting(command.get(), forward, penMode, clearColour);
    // Without a target m_resendSettings stays set, so the settings still go out in full once there
    // is one.
    if (forward && m_target) {
        sendSettingsSummary(start, wanted, clearColour);
        m_resendSettings = false;
    }
    queue.clear();
}

// Writes only the sizes that have been chosen and returns whether it wrote at least one, so the
// caller must give both variables a value beforehand.
bool DrawingArea::getCachedSizes(int& penSize, int& eraserSize) const {
    bool written = false;
    if (m_penSize > 0) {
        penSize = m_penSize;
        written = true;
    }
    if (m_eraserSize >= 1) {
        eraserSize = m_eraserSize;
        written = true;
    }
    return written;
}

// --- Touches ---

float DrawingArea::currentUsage() const {
    auto* registry = Model::sharedModel();
    // With no gameboard the usage reads as 0 and no ink limit applies.
    if (!registry->hasInstance(Model::GAMEBOARD)) return 0;
    auto* gameboard = registry->get<GameboardModel>(Model::GAMEBOARD);
    return gameboard ? gameboard->getDrawingRecorderUsagePercentage() : 0;
}

Vec2 DrawingArea::recordedPosition(const Vec2& view) const {
    // View coordinates run down from the top, and the offsets are the margins between the window
    // and the canvas: a touch at x 300 with an origin of 0 and an offset of 40 is recorded as 260.
    return Vec2(view.x - m_visibleOriginX - m_canvasOffsetX, view.y - m_visibleOriginY - m_canvasOffsetY);
}

// A touch is drawn at the whole point its track records, the point every replay draws: taken
// through the node transforms it carries float noise (48.000004 for 48, or 47.99999), which moves
// the stroke's anti-aliased rims a rounding step away from the replay, or a whole point where the
// recording truncates it.
Vec2 DrawingArea::strokePosition(const Vec2& view) const {
    using DrawingTrackFormat::truncateToInt;
    const Vec2 recorded = recordedPosition(view);
    return Vec2(static_cast<float>(truncateToInt(recorded.x)), static_cast<float>(truncateToInt(recorded.y)));
}

bool DrawingArea::isInsideSurface(const Vec2& view) {
    const Vec2 q = m_surfaceNode->convertToNodeSpace(Director::getInstance()->convertToGL(view));
    const Size& size = m_surfaceNode->getContentSize();
    // The far edges are outside: on a surface 320 wide, x from 0 up to but not including 320 is
    // accepted.
    return q.x >= 0 && q.x < size.width && q.y >= 0 && q.y < size.height;
}

void DrawingArea::endStrokeOutOfInk(Touch* touch, Event* event) {
    // In a move this ends the stroke and sends its pen up. When penDown has just refused the touch
    // for lack of ink, m_penDown is false and the call does nothing.
    onTouchEnded(touch, event);
    m_penDown = false;
    showInkPopup(kOutOfInkText, [] {
        if (GetLinks().sendDrawingForcefully) GetLinks().sendDrawingForcefully();
    });
}

// Returns false only when the first warning has just ended the stroke. At a usage of 0.8 with no
// meter yet, it makes the meter, shows the popup, lifts the pen and returns false; with a meter in
// place, a later call at 0.82 moves it and returns true.
bool DrawingArea::checkLowInk(float usage, Touch* touch, Event* event) {
    if (usage < kLowInk || !m_interactive) return true;
    if (m_inkMeter) {
        if (GetLinks().setMeterValue) GetLinks().setMeterValue(m_inkMeter, usage);
        return true;
    }
    // Covers the case where no meter could be made: the warning has been shown and must not end
    // every stroke after it.
    if (m_lowInkWarningShown) return true;
    inkMeterCreateAndShowWarning(usage);
    onTouchEnded(touch, event);
    m_penDown = false;
    return false;
}

bool DrawingArea::onTouchBegan(Touch* touch, Event* event) {
    // A pen that is already down refuses a second finger, so one stroke runs at a time. Returning
    // false leaves the touch to other listeners.
    if (!m_interactive || m_trashRunning || m_penDown || !m_surfaceNode) return false;
    const Vec2 view = touch->getLocationInView();
    if (!isInsideSurface(view)) return false;
    // The canvas size goes out once after a reset, ahead of the settings penDown sends and of the
    // first point, so the target knows the measure of the coordinates that follow.
    if (m_sendSizeOnFirstTouch) {
        m_sendSizeOnFirstTouch = false;
        DrawingCommand size(1);
        size.canvasWidth = m_visibleAreaSize.width;
        size.canvasHeight = m_visibleAreaSize.height;
        sendCommand(&size);
    }
    const Vec2 p = strokePosition(view);
    penDown(p.x, p.y, true, false);
    const float usage = currentUsage();
    if (usage < kFullInk) {
        const Vec2 recorded = recordedPosition(view);
        DrawingCommand down(4);
        down.x = recorded.x;
        down.y = recorded.y;
        sendCommand(&down);
        checkLowInk(usage, touch, event);
    } else if (m_interactive && m_inkMeter) {
        endStrokeOutOfInk(touch, event);
        return false;
    }
    post(kPenDownNotification);
    return true;
}

// Whether a move is sent is decided before it is drawn: a move the opponent never gets is not
// drawn either, so the author sees what the replay will show.
void DrawingArea::onTouchMoved(Touch* touch, Event* event) {
    // A touch that is reported again in the same place adds no point to the drawing and none to
    // the recording.
    if (!m_penDown || touch->getPreviousLocationInView() == touch->getLocationInView()) return;
    const Vec2 view = touch->getLocationInView();
    const float usage = currentUsage();
    if (usage < kFullInk) {
        if (!checkLowInk(usage, touch, event)) return;
    } else if (m_interactive && m_inkMeter) {
        endStrokeOutOfInk(touch, event);
        return;
    }
    const Vec2 p = strokePosition(view);
    penMove(p.x, p.y, false);
    const Vec2 recorded = recordedPosition(view);
    DrawingCommand move(DrawingCommand::PEN_MOVE);
    move.x = recorded.x;
    move.y = recorded.y;
    sendCommand(&move);
}

void DrawingArea::onTouchEnded(Touch*, Event*) {
    if (!m_penDown) return;
    // penUp comes first because it asks for the screen save; the index is read after that.
    penUp();
    DrawingCommand up(5);
    up.screenIndex = m_adaptor ? m_adaptor->getScreenTextureIndex() : -1;
    sendCommand(&up);
}

void DrawingArea::onTouchCancelled(Touch* touch, Event* event) {
    onTouchEnded(touch, event);
}

void DrawingArea::remotePenDown(float x, float y) {
    // A replayed stroke is neither sent to the target nor held to the ink limit.
    penDown(x, y, false, true);
}

// A replayed point carries the visible origin the board added, in both directions, as the drawer's
// recording took it off both: on a window whose visible part is cut at the top and bottom, keeping
// it in y drew the whole drawing lower than the drawer saw it, and cut its bottom off.
void DrawingArea::penDown(float x, float y, bool local, bool remote) {
    post(kHideSizePanelNotification);
    // Comes before the tool test below, because a queued tool change may be what sets
    // m_currentTool.
    updateToolSettings(local);
    if (!m_currentTool) return;
    if (local && currentUsage() >= kFullInk) return;
    m_penDown = true;
    if (local) m_undoDisabled = false;
    m_currentTool->setAffineValues(m_offsetX, m_offsetY, m_scaleX, m_scaleY);
    // A local point is scaled and moved into the fitted drawing: x 100 with a scale of 0.5 and an
    // offset of 10 gives 60. A replayed point is already scaled and only loses the origin: 100
    // with an origin of 12 gives 88.
    const float px = remote ? x - m_visibleOriginX : m_scaleX * x + m_offsetX;
    const float py = remote ? y - m_visibleOriginY : m_scaleY * y + m_offsetY;
    // The first point sits one point right of and below the touch, as other clients draw it.
    m_currentTool->onTouchDown(px + 1, py + 1, m_surface);
}

// The mapping is the same as in penDown but without its shift of one point. m_penDown is not
// tested here; onTouchMoved does that before it calls.
void DrawingArea::penMove(float x, float y, bool remote) {
    if (!m_currentTool) return;
    const float px = remote ? x - m_visibleOriginX : m_scaleX * x + m_offsetX;
    const float py = remote ? y - m_visibleOriginY : m_scaleY * y + m_offsetY;
    m_currentTool->setAffineValues(m_offsetX, m_offsetY, m_scaleX, m_scaleY);
    m_currentTool->onTouchMove(px, py, m_surface);
}

void DrawingArea::penUp() {
    // Makes a second call harmless, as when a stroke ended by the ink warning is followed by the
    // finger's own touch end.
    if (!m_penDown) return;
    m_penDown = false;
    if (m_currentTool) m_currentTool->onTouchUp();
    // The tool finishes its stroke before the flush and the save follows it, otherwise the saved
    // screen could lack the last part of the stroke.
    m_surface->flush();
    m_adaptor->saveScreen();
    post(kPenUpNotification);
}

// --- Canvas ---

void DrawingArea::clear(unsigned) {
    // The argument is ignored: whatever is passed, the canvas turns white. The target is told as
    // well, with -1 as the screen index because no saved screen belongs to a clear.
    DrawingCommand command(12);
    command.color = kWhite565;
    command.screenIndex = -1;
    sendCommand(&command);
    if (m_surface) m_surface->clear(kWhite565);
}

void DrawingArea::reset() {
    // Has to look at m_restoring before the next line clears it, or the surface would stay in fast
    // play.
    if (m_restoring && m_surfaceNode) m_surfaceNode->endFastPlay();
    m_restoring = m_restoreFed = false;
    m_sendSizeOnFirstTouch = true;
    m_penDown = false;
    m_trashRunning = false;
    m_infoView = nullptr;
    if (m_pageTear) m_pageTear->setVisible(false);
    // Settings left over from the last drawing must not reach the first stroke of the next one.
    m_localQueue.clear();
    m_playbackQueue.clear();
    if (m_adaptor) m_adaptor->reset();
    clear(kWhite565);
    m_scaleX = m_scaleY = 1.0f;
    m_offsetX = m_offsetY = 0;
    m_drawnSize = m_areaSize;
    m_penWidthBase = m_areaSize.width;
    if (m_currentTool && m_surface) {
        m_currentTool->end(m_surface);
        m_currentTool->reset();
    }
    m_toolId = 1;
    m_currentTool = m_toolManager->getTool(1);
    m_toolColor = 0;
    if (m_currentTool) {
        m_currentTool->setColor(0, m_surface);
        m_currentTool->setNormalizedSize(kDefaultPenSize);
    }
    // The tool got its values directly above; these two wait in the local queue, so the player's
    // first pen down applies them as well.
    setToolColor(0, true);
    setToolSize(m_penSize, true);
    m_resendSettings = false;
    inkMeterRemove();
    // This also stops a running trash animation, whose flag was cleared above. update has to be
    // scheduled again afterwards, or a restore with strokes still in the surface's queue would not
    // end.
    unscheduleAllCallbacks();
    schedule(CC_SCHEDULE_SELECTOR(DrawingArea::update), kUpdateInterval);
}

// The board scales replayed points into the visible part of the canvas, so the drawing is fitted
// there; pens keep the share of the whole area's width that the drawer's had, as the drawer's own
// canvas scaled them.
void DrawingArea::setDrawingSize(float width, float height) {
    // Width and height must not be zero, as both are divisors. A drawing of 600 by 400 in a fit of
    // 300 by 400 gives sx 0.5, sy 1 and d 0.5.
    const Size fit = fittingSize();
    const float sx = fit.width / width;
    const float sy = fit.height / height;
    const float d = std::fabs(sy - sx);
    // The smaller scale is the base, and both factors stretch it by the mismatch d, the side with
    // room to spare by more. With d 0.5 they are 1.1 and 1.4, so a base of 0.5 gives 0.55 across
    // and 0.7 down, and 600 by 400 is drawn as 330 by 280.
    float a = 1 + 0.2f * d;
    float b = 1 + 0.8f * d;
    // Mode 1 keeps the proportions and fits the drawing whole, here 300 by 200. Mode 2 keeps them
    // too but enlarges by 1 + d, here to 450 by 300, so it can reach past the sides.
    if (m_scalingMode == 1) {
        a = b = 1;
    } else if (m_scalingMode == 2) {
        a = b = 1 + d;
    }
    if (sx < sy) {
        m_scaleX = sx * a;
        m_scaleY = sx * b;
    } else {
        m_scaleX = sy * b;
        m_scaleY = sy * a;
    }
    m_drawnSize = Size(width * m_scaleX, height * m_scaleY);
    // With a drawn width of 330, a fit of 300 and a whole area of 360 this gives 396, the width
    // pen sizes are scaled by.
    m_penWidthBase = m_drawnSize.width * m_areaSize.width / fit.width;
    // Centres the drawing. An offset is negative where the drawing is larger than the fit: a width
    // of 330 in 300 gives -15, and a height of 280 in 400 gives 60.
    m_offsetX = (fit.width - m_drawnSize.width) / 2;
    m_offsetY = (fit.height - m_drawnSize.height) / 2;
    if (!m_adaptor) return;
    m_adaptor->setViewport(Rect(m_offsetX, m_offsetY, m_drawnSize.width, m_drawnSize.height));
    // The stretch is measured against the drawing fitted to the full width, 300 by 200 in the
    // example: 330 / 300 is 1.1 and 280 / 200 is 1.4.
    m_adaptor->setCanvasScale(m_drawnSize.width / fit.width,
                              m_drawnSize.height / (fit.width * height / width));
}

Size DrawingArea::fittingSize() const {
    const Size& v = m_visibleAreaSize;
    // Until a visible size has been set, the whole area is used.
    return v.width > 0 && v.height > 0 ? v : m_areaSize;
}

void DrawingArea::resizeDrawingArea(const Size& size, int scalingMode) {
    m_scalingMode = scalingMode;
    setContentSize(Size(size.width, size.height + 2));
    m_areaSize = m_drawnSize = size;
    m_penWidthBase = size.width;
    DrawingToolSize::ComputeMinMaxPenSize(static_cast<int>(size.width));
    if (m_surfaceNode) m_surfaceNode->setAnchorPoint(Vec2(0, 0));
    if (m_pageTear) m_pageTear->setPosition(Vec2(0, size.height));
    // Both offsets are set afresh here because resizeDrawingVisibleArea adds its margins to them;
    // left as they were, they would grow with every resize.
    m_canvasOffsetX = 0;
    // From the top of what the window shows, as touches are taken: a window that shows only part of
    // the design's height shows it from the visible origin, not from 0.
    Director* director = Director::getInstance();
    const float visibleTop = director->getVisibleOrigin().y + director->getVisibleSize().height;
    // Reads the node's position, so the area must be placed before it is resized. With a visible
    // top of 1000, a position of 100 and a content height of 802 the offset is 98, and a touch 98
    // below the window's top is recorded at 0.
    m_canvasOffsetY = visibleTop - (getPositionY() + getContentSize().height);
    resizeDrawingVisibleArea(m_visibleAreaSize);
}

void DrawingArea::resizeDrawingVisibleArea(Size visible) {
    if (visible.width <= 0 || visible.height <= 0 || visible.width > m_areaSize.width ||
        visible.height > m_areaSize.height) {
        // A size that is empty, negative or larger than the area counts as the whole area, with no
        // margins.
        visible = m_areaSize;
    } else {
        // The visible part sits in the middle: 600 in an area 800 wide leaves 100 on each side,
        // which touches must lose as well.
        m_canvasOffsetX += (m_areaSize.width - visible.width) / 2;
        m_canvasOffsetY += (m_areaSize.height - visible.height) / 2;
    }
    m_visibleAreaSize = visible;
    if (m_adaptor) m_adaptor->setSurfaceSize(Size(visible.width, visible.height + 2));
    if (m_surfaceNode) {
        m_surfaceNode->setPosition(
            Vec2((m_areaSize.width - visible.width) / 2, (m_areaSize.height - visible.height) / 2));
    }
    showBGLeftAndRight(visible.width < m_areaSize.width);
}

void DrawingArea::showBGLeftAndRight(bool show) {
    const float gap = (m_areaSize.width - m_visibleAreaSize.width) / 2;
    const bool visible = show && gap > 0;
    for (Sprite* strip : {m_leftStrip, m_rightStrip}) {
        if (!strip) continue;
        strip->setVisible(visible);
        if (!visible) continue;
        const Size& own = strip->getContentSize();
        if (own.width > 0 && own.height > 0) {
            // Scales the frame to the gap: a frame 10 wide needs a scale of 10 to fill a gap of
            // 100. An empty sprite has no size to scale and gets its content size set below.
            strip->setScaleX(gap / own.width);
            strip->setScaleY((m_areaSize.height + 2) / own.height);
        } else {
            strip->setContentSize(Size(gap, m_areaSize.height + 2));
        }
        // Undoes an earlier tint each time the strips are shown, so setSideStripsColor has to be
        // called after the resize.
        strip->setColor(Color3B::WHITE);
    }
    if (!visible) return;
    m_leftStrip->setPosition(Vec2(0, 0));
    m_rightStrip->setPosition(Vec2(m_areaSize.width - gap, 0));
}

void DrawingArea::setSideStripsColor(const Color3B& colour) {
    if (m_leftStrip) m_leftStrip->setColor(colour);
    if (m_rightStrip) m_rightStrip->setColor(colour);
}

// --- Trash ---

void DrawingArea::doPageTear() {
    ToolTrashNotifyEvent notify;
    EventManager::GetInstance()->FireEvent<ToolTrashNotifyEvent>(&notify);
    const Size visible = m_visibleAreaSize.width > 0 ? m_visibleAreaSize : m_areaSize;
    const Vec2 start(0, 0.75f * visible.height);
    Sprite* tear = drawingAreaFrameSprite(kPageTearFrame);
    tear->setName("pgtear");
    tear->setAnchorPoint(Vec2(0.5f, 0.5f));
    tear->setPosition(start);
    addChild(tear);
    Sprite* cover = drawingAreaFrameSprite(kFillRectFrame);
    cover->setName("cover");
    const Color4B& white = DisplaySettings::ColorWhite;
    cover->setColor(Color3B(white.r, white.g, white.b));
    // The cover hangs by the middle of its right edge, so after the turn of 45 degrees it trails
    // up and to the left of the tear and hides the picture already passed. Its side is the visible
    // diagonal, 500 for 300 by 400.
    cover->setAnchorPoint(Vec2(1, 0.5f));
    cover->setPosition(start);
    const float diagonal = std::sqrt(visible.width * visible.width + visible.height * visible.height);
    const Size& own = cover->getContentSize();
    if (own.width > 0 && own.height > 0) {
        cover->setScaleX(diagonal / own.width);
        cover->setScaleY(diagonal / own.height);
    } else {
        cover->setContentSize(Size(diagonal, diagonal));
    }
    cover->setRotation(45);
    addChild(cover);
    const Vec2 end(visible.width, 0);
    // Saved before m_interactive is cleared, since the end of the sequence gives this value back.
    m_tearWasInteractive = m_interactive;
    if (m_tearWasInteractive) enableAllInputControls(false);
    m_interactive = false;
    auto* move =
        Spawn::createWithTwoActions(TargetedAction::create(tear, MoveTo::create(kTrashDuration, end)),
                                    TargetedAction::create(cover, MoveTo::create(kTrashDuration, end)));
    auto* done = CallFunc::create([this]() { endPageTear(m_tearWasInteractive); });
    Action* sequence = Sequence::createWithTwoActions(move, done);
    sequence->setTag(kPageTearActionTag);
    runAction(sequence);
}

void DrawingArea::endPageTear(bool interactive) {
    removeChildByName("pgtear", true);
    removeChildByName("cover", true);
    // sendCommand does not look at m_interactive, so the target is told of the clear although
    // input is still closed.
    clear(kWhite565);
    m_interactive = interactive;
    if (interactive) enableAllInputControls(true);
}

// Ends a running tear early and leaves the input closed; returns false when none is running.
bool DrawingArea::finishPageTear() {
    if (!getActionByTag(kPageTearActionTag)) return false;
    // A stopped sequence does not reach its callback, so the clean-up is called by hand on the
    // next line and runs once.
    stopActionByTag(kPageTearActionTag);
    endPageTear(false);
    return true;
}

// Unlike doPageTear, this grows the fixed corner sprite over the area and does not clear the
// canvas itself. m_trashRunning refuses touches and undo until updateTrashAnim has finished.
void DrawingArea::trashDrawing() {
    post(kPauseForTrashNotification);
    if (m_pageTear) {
        m_pageTear->setScale(0);
        m_pageTear->setVisible(true);
    }
    m_trashTime = 0;
    m_trashRunning = true;
    schedule(CC_SCHEDULE_SELECTOR(DrawingArea::updateTrashAnim), kTrashAnimInterval);
    TRQBridgeGameToApp::getBridge()->playSound("trash_sound.caf", std::string());
    ToolTrashNotifyEvent notify;
    EventManager::GetInstance()->FireEvent<ToolTrashNotifyEvent>(&notify);
}

void DrawingArea::updateTrashAnim(float dt) {
    m_trashTime += dt;
    // Capped at 1, so a late frame cannot scale the sprite past its final size.
    const float t = std::min(m_trashTime / m_trashDuration, 1.0f);
    const float spriteWidth = m_pageTear ? m_pageTear->getContentSize().width : 0;
    // Grows to four times the area's width: with an area of 800 and a sprite of 200, halfway gives
    // 4 * 0.5 * 800 / 200, a scale of 8. A sprite with no width is left alone, as it would be a
    // zero divisor.
    if (spriteWidth > 0) m_pageTear->setScale(4 * t * m_areaSize.width / spriteWidth);
    if (t < 1) return;
    unschedule(CC_SCHEDULE_SELECTOR(DrawingArea::updateTrashAnim));
    m_trashRunning = false;
    if (m_pageTear) m_pageTear->setVisible(false);
    // Pairs with the pause posted by trashDrawing, so observers of both see the animation as one
    // span.
    post(kUnpauseForTrashNotification);
}

// --- Pass-throughs ---

unsigned DrawingArea::getClearColor() {
    return m_surface ? m_surface->getClearColor() : kWhite565;
}
void DrawingArea::updateScreenBuffer(int index) {
    if (m_adaptor) m_adaptor->applyScreenAtIndex(index);
}
int DrawingArea::getCurrentScreenBufferIndex() {
    // -1 means that there is no surface to ask.
    return m_adaptor ? m_adaptor->getScreenTextureIndex() : -1;
}
float DrawingArea::getSurfaceColorCoverage(int colour) {
    return m_adaptor ? m_adaptor->getColorCoverage(colour) : 0;
}
bool DrawingArea::saveSurfaceToDisk(std::string path) {
    return m_adaptor && m_adaptor->saveSurfaceToFile(path);
}
void DrawingArea::ReinitDrawingBrushes() {
    if (m_surface) m_surface->reInitDrawingBrushes();
}
void DrawingArea::RestartDrawingScheduler() {
    if (m_surfaceNode) m_surfaceNode->StartScheduler();
}

void DrawingArea::enableAllInputControls(bool enable) {
    // The controls are reached through the info view, so without one, or without the link, the
    // call has no effect.
    if (m_infoView && GetLinks().enableAllInputControls)
        GetLinks().enableAllInputControls(m_infoView, enable);
}

// --- Ink ---

void DrawingArea::inkMeterCreateAndShowWarning(float usage) {
    const Links& links = GetLinks();
    // Stays null when no link can make a meter; the warning below is shown all the same.
    m_inkMeter = links.createInkMeter ? links.createInkMeter() : nullptr;
    if (m_inkMeter && links.setMeterValue) links.setMeterValue(m_inkMeter, usage);
    if (m_inkMeter && m_infoView && links.addInkMeterNode) links.addInkMeterNode(m_infoView, m_inkMeter);
    showInkPopup(kLowInkText, nullptr);
    // Set whether or not a meter was made, so checkLowInk shows the popup once for a drawing.
    m_lowInkWarningShown = true;
}

void DrawingArea::inkMeterRemove() {
    const Links& links = GetLinks();
    if (m_inkMeter && m_infoView && links.removeInkMeterNode)
        links.removeInkMeterNode(m_infoView, m_inkMeter);
    m_inkMeter = nullptr;
    // Lets the next drawing show its own low ink warning.
    m_lowInkWarningShown = false;
}
