#pragma once

#include <sys/time.h>

#include <functional>
#include <stack>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scheduler;
class TextureCache;

namespace experimental {
class FrameBuffer;
}

enum class MATRIX_STACK_TYPE {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2
};

// The process-wide owner of the frame: it owns the scheduler, the action manager, the event dispatcher
// and the renderer, holds the GL view, the scene stack and the running scene, the three matrix stacks
// and the projection, and computes the frame time. Once per display-link tick mainLoop() runs one
// frame (drawScene) and then drains the autorelease pool.
class Director : public Ref {
public:
    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

    // The custom events of the frame.
    static const char* const EVENT_PROJECTION_CHANGED;  // "director_projection_changed"
    static const char* const EVENT_AFTER_DRAW;          // "director_after_draw"
    static const char* const EVENT_AFTER_VISIT;         // "director_after_visit"
    static const char* const EVENT_BEFORE_UPDATE;       // "director_before_update"
    static const char* const EVENT_AFTER_UPDATE;        // "director_after_update"
    static const char* const EVENT_RESET;               // "director_reset"

    // The wall clock read for frame times: fills seconds and microseconds, false when it cannot be read.
    using Clock = std::function<bool(struct timeval*)>;

    // The longest time one frame hands on, in seconds. A longer gap (the clock set ahead, a machine
    // asleep, a window that went unfocused) is not frame time: handing it on whole would make every
    // repeating timer catch up on it at once. Whatever must follow the wall clock across such a gap
    // reads the clock itself.
    static constexpr float MAX_FRAME_DELTA = 4.0f;

    // The first call makes the director (a DisplayLinkDirector) and runs init().
    static Director* getInstance();

    ~Director() override;
    virtual bool init();
    virtual void setAnimationInterval(float interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    // Replaces the wall clock (tests and headless runs step time themselves); an empty one restores
    // the system clock.
    void setClock(Clock clock);

    // --- Set-up ---
    void setOpenGLView(GLView* openGLView);
    GLView* getOpenGLView() const { return _openGLView; }
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    Scene* getRunningScene() const { return _runningScene; }
    // The scene that takes over at the start of the next frame; null when none is waiting.
    Scene* getNextScene() const { return _nextScene; }
    Node* getNotificationNode() const { return _notificationNode; }
    Projection getProjection() const { return _projection; }
    float getAnimationInterval() const { return _animationInterval; }
    float getDeltaTime() const { return _deltaTime; }
    bool isPaused() const { return _paused; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    float getFrameRate() const { return _frameRate; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    ssize_t getSceneCount() const { return _scenesStack.size(); }

    // --- Window geometry ---
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getZEye() const;
    // UI coordinates (origin top left, design units) to GL coordinates (origin bottom left).
    Vec2 convertToGL(const Vec2& point);
    void setViewport();
    void setProjection(Projection projection);

    // --- Matrix stacks; types other than the three are ignored (getMatrix reads the model-view top) ---
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    void resetMatrixStack();
    void initMatrixStack();

    // --- Scenes ---
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    // The purge happens at the next mainLoop.
    void end();

    // --- Frame ---
    void drawScene();
    void pause();
    void resume();

    void reset();
    void purgeDirector();
    void restartDirector();

protected:
    Director() = default;

    void calculateDeltaTime();
    void setNextScene();
    void showStats();
    void calculateMPF();
    void createStatsLabel();
    void releaseStatsLabels();
    void setDefaultValues();
    void setGLDefaultValues();
    void initTextureCache();
    void destroyTextureCache();
    // Picks the stack of a type, nullptr for a value outside the three.
    std::stack<Mat4>* stackFor(MATRIX_STACK_TYPE type);
    bool readClock(struct timeval* now) const;

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;
    std::stack<Mat4> _modelViewMatrixStack;
    std::stack<Mat4> _projectionMatrixStack;
    std::stack<Mat4> _textureMatrixStack;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventResetDirector = nullptr;
    float _deltaTime = 0.0f;
    GLView* _openGLView = nullptr;
    float _animationInterval = 1.0f / 60;
    float _oldAnimationInterval = 1.0f / 60;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
    struct timeval* _lastUpdate = nullptr;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;
    experimental::FrameBuffer* _defaultFBO = nullptr;
    Console* _console = nullptr;
    bool _isStatusLabelUpdated = true;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    ssize_t _shownDrawnBatches = -1;
    ssize_t _shownDrawnVertices = -1;

    Clock _clock;

    // The GL view writes its design size into the window size when the design resolution changes.
    friend class GLView;
};

// The director that getInstance() makes: ticks of the display link become frames.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void setAnimationInterval(float interval) override;
    void stopAnimation() override;
    void startAnimation() override;
    void mainLoop() override;

    bool isInvalid() const { return _invalid; }

protected:
    bool _invalid = false;
};

// out = projection top x model-view top; a null out does nothing.
void GLToClipTransform(Mat4* transformOut);
void GLToCGAffine(const float* m, AffineTransform* t);

NS_CC_END
