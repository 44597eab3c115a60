/*
 * Drives the frame loop: mainLoop() carries out a requested purge or restart, or else draws one
 * frame through drawScene(), which measures the time step, runs the scheduler, switches scenes and
 * renders. The scene calls record their result in the scene stack and _nextScene, and
 * setNextScene() makes the switch between the update and the drawing. init() builds the services,
 * and reset() tears down the scenes and shared caches in an order that matters, for
 * purgeDirector() and restartDirector() alike. The matrix stacks are read at their tops
 * throughout, so each must keep at least one element and pushes must be matched by pops.
 */
#include "base/Director.h"

#include <algorithm>
#include <new>

#include "2d/ActionManager.h"
#include "2d/AnimationCache.h"
#include "2d/Camera.h"
#include "2d/DrawingPrimitives.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "2d/TransitionScene.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/StringUtils.h"
#include "base/ccFPSImages.h"
#include "math/Vec4.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

namespace {

// Stands for the reference created in getInstance(), which purgeDirector() gives up. The
// destructor sets it to null, so a later getInstance() builds a new director.
Director* s_sharedDirector = nullptr;

// Scene capacity reserved up front: deeper stacks are rare.
constexpr ssize_t kSceneStackCapacity = 15;

bool systemClock(struct timeval* now) {
    return gettimeofday(now, nullptr) == 0;
}

// A transition scene exits the outgoing scene and enters the incoming one itself.
bool isTransition(const Scene* scene) {
    return dynamic_cast<const TransitionScene*>(scene) != nullptr;
}

}  // namespace

const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* const Director::EVENT_RESET = "director_reset";

Director* Director::getInstance() {
    if (!s_sharedDirector) {
        s_sharedDirector = new (std::nothrow) DisplayLinkDirector();
        // The pointer is set before init() runs, so a getInstance() call made during set-up finds
        // this object instead of building a second one.
        if (s_sharedDirector) s_sharedDirector->init();
    }
    return s_sharedDirector;
}

bool Director::init() {
    // The settings are only stored at this point. The projection reaches GL later, when
    // setOpenGLView() calls setGLDefaultValues().
    setDefaultValues();

    _notificationNode = nullptr;
    _runningScene = nullptr;
    _nextScene = nullptr;
    _nextDeltaTimeZero = false;
    _scenesStack.reserve(kSceneStackCapacity);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    // Starts zeroed; startAnimation() stores the first clock reading, from which frame times are
    // then counted.
    _lastUpdate = new (std::nothrow) struct timeval();
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _defaultFBO = nullptr;
    _contentScaleFactor = 1.0f;

    _console = new (std::nothrow) Console();
    setLogConsole(_console);
    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    // Actions step before every other per-frame callback.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new (std::nothrow) EventDispatcher();
    // Made once and dispatched again every time.
    _eventAfterDraw = new (std::nothrow) EventCustom(EVENT_AFTER_DRAW);
    // Listeners can reach the director through the user data of the frame events; the reset event
    // is made without it.
    _eventAfterDraw->setUserData(this);
    _eventAfterVisit = new (std::nothrow) EventCustom(EVENT_AFTER_VISIT);
    _eventAfterVisit->setUserData(this);
    _eventBeforeUpdate = new (std::nothrow) EventCustom(EVENT_BEFORE_UPDATE);
    _eventBeforeUpdate->setUserData(this);
    _eventAfterUpdate = new (std::nothrow) EventCustom(EVENT_AFTER_UPDATE);
    _eventAfterUpdate->setUserData(this);
    _eventProjectionChanged = new (std::nothrow) EventCustom(EVENT_PROJECTION_CHANGED);
    _eventProjectionChanged->setUserData(this);
    _eventResetDirector = new (std::nothrow) EventCustom(EVENT_RESET);

    initTextureCache();
    initMatrixStack();
    _renderer = new (std::nothrow) Renderer();
    RenderState::initialize();
    return true;
}

Director::~Director() {
    releaseStatsLabels();
    CC_SAFE_RELEASE_NULL(_runningScene);
    // Scenes leave the stack while the director is whole: their destructors still reach it.
    _scenesStack.clear();
    CC_SAFE_RELEASE_NULL(_notificationNode);
    CC_SAFE_RELEASE_NULL(_scheduler);
    CC_SAFE_RELEASE_NULL(_actionManager);
    CC_SAFE_RELEASE_NULL(_defaultFBO);
    for (EventCustom** event : {&_eventBeforeUpdate, &_eventAfterUpdate, &_eventAfterDraw, &_eventAfterVisit,
                                &_eventProjectionChanged, &_eventResetDirector}) {
        CC_SAFE_RELEASE_NULL(*event);
    }
    delete _renderer;
    _renderer = nullptr;
    // The log lets go of the console before the console is released, so it is not left with a
    // stale pointer.
    setLogConsole(nullptr);
    CC_SAFE_RELEASE_NULL(_console);
    // The dispatcher goes after the scenes and the notification node, whose destructors can
    // therefore still reach it through the director.
    CC_SAFE_RELEASE_NULL(_eventDispatcher);
    delete _lastUpdate;
    _lastUpdate = nullptr;
    Configuration::destroyInstance();
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

void Director::setClock(Clock clock) {
    _clock = std::move(clock);
}

bool Director::readClock(struct timeval* now) const {
    return _clock ? _clock(now) : systemClock(now);
}

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    const double fps = conf->getValue("cocos2d.x.fps", Value(60)).asInt();
    // Both intervals get the same value, so there is always a saved one to go back to. The default
    // of 60 frames per second gives about 0.0167 s.
    _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);

    _displayStats = conf->getValue("cocos2d.x.display_fps", Value(false)).asBool();

    // Any other string leaves _projection as it was, which is DEFAULT (3D) on a fresh director.
    const std::string projection = conf->getValue("cocos2d.x.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }
    const std::string pixelFormat =
        conf->getValue("cocos2d.x.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pixelFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pixelFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }
    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("cocos2d.x.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

void Director::setGLDefaultValues() {
    // Colours are expected to be multiplied by their alpha already: the source is added in full
    // and the destination is weighted by 1 - alpha.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _renderer->setDepthTest(false);
    // Depends on _winSizeInPoints, which setOpenGLView() fills in before it calls this method.
    setProjection(_projection);
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(viewport._left), static_cast<GLint>(viewport._bottom),
               static_cast<GLsizei>(viewport._width), static_cast<GLsizei>(viewport._height));
}

void Director::initTextureCache() {
    _textureCache = new (std::nothrow) TextureCache();
}

void Director::destroyTextureCache() {
    if (!_textureCache) return;
    // The loader is stopped before the cache is released, because its thread works on the cache's
    // data. After reset() has already waited once, this is a repeated call.
    _textureCache->waitForQuit();
    CC_SAFE_RELEASE_NULL(_textureCache);
}

void Director::setOpenGLView(GLView* openGLView) {
    // This return also makes the release followed by the retain below correct: past this point the
    // old and the new view are different objects.
    if (openGLView == _openGLView) return;
    Configuration::getInstance()->gatherGPUInfo();

    CC_SAFE_RELEASE(_openGLView);
    _openGLView = openGLView;
    CC_SAFE_RETAIN(_openGLView);
    if (_openGLView == nullptr) return;

    // The size must be known before setGLDefaultValues(), which derives the viewport and the
    // projection matrices from it.
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;
    setGLDefaultValues();
    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);

    CC_SAFE_RELEASE(_defaultFBO);
    _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView);
    CC_SAFE_RETAIN(_defaultFBO);
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor == _contentScaleFactor) return;
    _contentScaleFactor = scaleFactor;
    // The stats labels are scaled by the inverse of this factor, so the next showStats() has to
    // build them again.
    _isStatusLabelUpdated = true;
}

Size Director::getWinSizeInPixels() const {
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

float Director::getZEye() const {
    // The distance suits the 60 degree field of view in setProjection(). A height of 640 gives
    // about 553.3, and there the view is 2 * tan(30) * 553.3, about 639, units high, so the plane
    // z = 0 fills the window almost exactly and one unit stays close to one point.
    return _winSizeInPoints.height / 1.1566f;
}

void Director::setViewport() {
    if (_openGLView) _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    setViewport();
    switch (projection) {
        case Projection::_2D: {
            Mat4 orthoMatrix;
            // One unit is one point with the origin at the bottom left, and depth from -1024 to
            // 1024 does not change the size of what is drawn.
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
            loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
            break;
        }
        case Projection::_3D: {
            const float zeye = getZEye();
            Mat4 perspective;
            // The far plane lies half a window height behind z = 0. For a height of 640 the eye is
            // at about 553.3 and the far plane at distance 873.3, so nodes are visible from z =
            // 543.3 down to z = -320.
            Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &perspective);
            Mat4 lookAt;
            // The eye sits over the middle of the window and looks straight at z = 0, which puts
            // the point (0, 0) in the bottom left corner, as in the 2D projection.
            Mat4::createLookAt(Vec3(size.width / 2, size.height / 2, zeye),
                               Vec3(size.width / 2, size.height / 2, 0), Vec3(0.0f, 1.0f, 0.0f), &lookAt);
            loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, perspective * lookAt);
            loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
            break;
        }
        // CUSTOM loads no matrices, but it is still recorded and announced below, so a listener to
        // the event can load its own.
        default:
            break;
    }
    // Stored before the event goes out, so listeners that call getProjection() read the new value.
    _projection = projection;
    GL::setProjectionMatrixDirty();
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

// Turns the point into clip space and sends it back through the inverse of the current projection
// and model-view tops. The result therefore depends on what is loaded on those stacks at the time
// of the call.
Vec2 Director::convertToGL(const Vec2& uiPoint) {
    Mat4 transform;
    GLToClipTransform(&transform);
    const Mat4 transformInv = transform.getInversed();
    // The z of the GL origin in clip space: the plane the point is unprojected onto.
    const float zClip = transform.m[14] / transform.m[15];
    const Size glSize = _openGLView ? _openGLView->getDesignResolutionSize() : _winSizeInPoints;
    // Maps the window to -1..1 and flips y, since UI coordinates grow downwards. In a 960 by 640
    // design, (0, 0) becomes (-1, 1), the top left corner, and (480, 320) becomes (0, 0).
    Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip,
                   1.0f);
    Vec4 glCoord;
    transformInv.transformVector(clipCoord, &glCoord);
    // Under a perspective projection the inverse gives a w other than 1, and dividing by it yields
    // the real position.
    return Vec2(glCoord.x / glCoord.w, glCoord.y / glCoord.w);
}

std::stack<Mat4>* Director::stackFor(MATRIX_STACK_TYPE type) {
    switch (type) {
        case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
            return &_modelViewMatrixStack;
        case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
            return &_projectionMatrixStack;
        case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
            return &_textureMatrixStack;
    }
    return nullptr;
}

void Director::initMatrixStack() {
    for (auto* stack : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        while (!stack->empty()) stack->pop();
        // One identity stays at the bottom of each stack, because pushMatrix(), the load methods
        // and getMatrix() all read or write the top element.
        stack->push(Mat4::IDENTITY);
    }
}

void Director::resetMatrixStack() {
    initMatrixStack();
}

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
    auto* stack = stackFor(type);
    // Pushes a copy of the top, so nested drawing starts from its parent's transform and
    // popMatrix() brings that back unchanged.
    if (stack) stack->push(stack->top());
}

void Director::popMatrix(MATRIX_STACK_TYPE type) {
    auto* stack = stackFor(type);
    if (stack) stack->pop();
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) {
    auto* stack = stackFor(type);
    if (stack) stack->top() = Mat4::IDENTITY;
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    auto* stack = stackFor(type);
    if (stack) stack->top() = mat;
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    auto* stack = stackFor(type);
    // The new matrix goes on the right of the product, so it is applied to a vertex before the
    // transform that was already on top.
    if (stack) stack->top().multiply(mat);
}

// The reference points into the stack: it shows later changes to that element and must not be used
// once the element is popped.
const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const {
    switch (type) {
        case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
            return _projectionMatrixStack.top();
        case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
            return _textureMatrixStack.top();
        default:
            return _modelViewMatrixStack.top();
    }
}

// --- Scenes ---

void Director::runWithScene(Scene* scene) {
    CCASSERT(scene != nullptr,
             "This command can only be used to start the Director. There is already a scene present.");
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    CCASSERT(scene, "the scene should not be null");
    // The outgoing scene stays on the stack below and may be entered again after a pop, so it is
    // exited without losing its actions and timers to a cleanup.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    // _nextScene holds no reference of its own. The stack entry keeps the scene alive until
    // setNextScene() retains it.
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    CCASSERT(scene != nullptr, "the scene should not be null");
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    // A scene that is still waiting gives way to the new one, so it is cleaned up here. It can be
    // running already when a finishing transition has handed over its in scene, and then it has to
    // be exited first.
    if (_nextScene) {
        if (_nextScene->isRunning()) _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sendCleanupToScene = true;
    if (_scenesStack.empty()) {
        _scenesStack.pushBack(scene);
    } else {
        // Only the top changes: with A below B, replacing by C leaves A below C. If B is the
        // running scene it survives this line, because _runningScene holds its own reference until
        // the switch.
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    }
    _nextScene = scene;
}

void Director::popScene() {
    CCASSERT(_runningScene != nullptr || !_scenesStack.empty(), "running scene should not null");
    if (_scenesStack.empty()) return;
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        // With no scene left the director shuts down. The running scene is still retained, and it
        // gets its onExit() and cleanup() from reset().
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

void Director::end() {
    // Only a flag is set, because the call can come from a callback inside drawScene(), and
    // destroying the director there would pull it away from the frame in progress.
    _purgeDirectorInNextLoop = true;
}

void Director::setNextScene() {
    const bool newIsTransition = isTransition(_nextScene);

    // A transition entering takes over without the outgoing scene being exited: it exits it itself.
    if (!newIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        // The flag is true after a replace or a pop, where the old scene has left the stack, and
        // false after a push, where it may come back.
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    CC_SAFE_RELEASE(_runningScene);
    _runningScene = _nextScene;
    CC_SAFE_RETAIN(_runningScene);
    // Cleared before onEnter(), so a scene change requested from inside it is kept for the next
    // frame instead of being wiped.
    _nextScene = nullptr;

    // A transition that hands over has already entered its in scene; one left midway has entered
    // nothing the director goes to.
    if (_runningScene && !_runningScene->isRunning()) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// --- Frame ---

void Director::calculateDeltaTime() {
    struct timeval now;
    if (!readClock(&now)) {
        _deltaTime = 0;
        // _lastUpdate keeps its old value, so the next successful reading also covers the time of
        // this frame.
        return;
    }
    if (_nextDeltaTimeZero) {
        // The elapsed time is thrown away, but the reading is still stored below, so the following
        // frame counts from here.
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
    } else {
        // A stall of a few seconds is one long frame; a longer gap counts as the longest frame. A clock
        // that went back gives 0.
        _deltaTime = static_cast<float>(now.tv_sec - _lastUpdate->tv_sec) +
                     static_cast<float>(now.tv_usec - _lastUpdate->tv_usec) / 1000000.0f;
        // The microsecond part may be negative on its own: from 10 s 900000 us to 11 s 50000 us
        // the sum is 1 - 0.85 = 0.15 s. A gap of 10 s is cut to 4 s.
        _deltaTime = std::clamp(_deltaTime, 0.0f, MAX_FRAME_DELTA);
    }
    *_lastUpdate = now;
}

void Director::drawScene() {
    calculateDeltaTime();
    if (_openGLView) _openGLView->pollEvents();

    // While paused, window events are still polled and the scene is still drawn; the scheduler and
    // the two update events are what stop.
    if (!_paused) {
        _eventDispatcher->dispatchEvent(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }

    _renderer->clear();
    experimental::FrameBuffer::clearAllFBOs();

    // Comes after the update, so a scene change requested by a timer or an input handler above
    // already shows in this frame.
    if (_nextScene) setNextScene();

    // Drawing works on a copy of the base model-view matrix, which the pop at the end of the frame
    // removes again.
    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    if (_runningScene) {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
        _renderer->clearDrawStats();
        // A running scene needs a GL view to be drawn into.
        if (_openGLView) _openGLView->renderScene(_runningScene, _renderer);
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }
    // Visited after the scene and before the stats, which puts it between them in drawing order.
    if (_notificationNode) _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    if (_displayStats) showStats();
    _renderer->render();
    _eventDispatcher->dispatchEvent(_eventAfterDraw);
    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    _totalFrames++;
    // Swapping follows the after-draw event, so its listeners run before the finished frame is
    // presented.
    if (_openGLView) _openGLView->swapBuffers();
    // Measured after the swap, so the time spent in it counts as part of the frame.
    if (_displayStats) calculateMPF();
}

void Director::showStats() {
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }
    _accumDt += _deltaTime;
    // The labels are null when createStatsLabel() could not build its image or texture, and then
    // nothing is shown.
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    static float filteredDeltaTime = 0.016f;
    // A tenth of the new frame time is mixed into the running average, so one slow frame moves the
    // figure only partly. From 0.016 s (62.5 fps) a single frame of 0.116 s gives 0.0116 + 0.0144
    // = 0.026 s, about 38 fps.
    filteredDeltaTime = _deltaTime * 0.1f + filteredDeltaTime * 0.9f;
    _frameRate = 1.0f / filteredDeltaTime;
    // The text changes only after more than 0.1 s of frame time has gathered, which keeps the
    // digits readable and saves rebuilding the label each frame.
    if (_accumDt > 0.1f) {
        _FPSLabel->setString(StringUtils::format("%.1f / %.3f", _frameRate, _secondsPerFrame));
        _accumDt = 0;
    }
    const ssize_t batches = _renderer->getDrawnBatches();
    // The remembered count starts at -1, which no real count equals, so the first frame writes the
    // label.
    if (batches != _shownDrawnBatches) {
        _drawnBatchesLabel->setString(
            StringUtils::format("GL calls:%6lu", static_cast<unsigned long>(batches)));
        _shownDrawnBatches = batches;
    }
    const ssize_t vertices = _renderer->getDrawnVertices();
    if (vertices != _shownDrawnVertices) {
        _drawnVerticesLabel->setString(
            StringUtils::format("GL verts:%6lu", static_cast<unsigned long>(vertices)));
        _shownDrawnVertices = vertices;
    }
    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF() {
    static float prevSecondsPerFrame = 0.0f;
    struct timeval now;
    if (!readClock(&now)) return;
    // _lastUpdate was set at the start of this frame, so this is the time spent inside the frame,
    // without the wait for the next tick.
    const float frameSeconds = static_cast<float>(now.tv_sec - _lastUpdate->tv_sec) +
                               static_cast<float>(now.tv_usec - _lastUpdate->tv_usec) / 1000000.0f;
    // The average starts from 0 and climbs: with frames of 0.010 s it reads 0.001, then 0.0019,
    // and approaches 0.010 over the following frames.
    _secondsPerFrame = frameSeconds * 0.1f + prevSecondsPerFrame * 0.9f;
    prevSecondsPerFrame = _secondsPerFrame;
}

void Director::releaseStatsLabels() {
    CC_SAFE_RELEASE_NULL(_FPSLabel);
    CC_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    CC_SAFE_RELEASE_NULL(_drawnVerticesLabel);
}

void Director::createStatsLabel() {
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";
    // The old texts are carried over because showStats() rewrites the counters only when they
    // change; new labels would otherwise keep showing the starting zeros.
    if (_FPSLabel) {
        fpsText = _FPSLabel->getString();
        batchesText = _drawnBatchesLabel->getString();
        verticesText = _drawnVerticesLabel->getString();
        releaseStatsLabels();
        // The cached texture is dropped so that addImage() below uploads a new one instead of
        // returning the old one under the same key.
        _textureCache->removeTextureForKey("/cc_fps_images");
        FileUtils::getInstance()->purgeCachedEntries();
    }

    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The format is a global default, so it is changed for this one texture only and put back on
    // each way out of the method.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithImageData(cc_fps_images_png(), cc_fps_images_len())) {
        CC_SAFE_RELEASE(image);
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, "/cc_fps_images");
    image->release();
    if (!texture) {
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }

    const float scale = 1.0f / _contentScaleFactor;
    auto makeLabel = [&](const std::string& text) {
        LabelAtlas* label = LabelAtlas::create();
        // The labels belong to no parent node, so this reference keeps them alive until
        // releaseStatsLabels().
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        // The atlas cells are 12 by 32 and start at '.', so a character's cell is its code minus
        // that of '.': '/' is cell 1 and '0' is cell 2.
        label->initWithString(text, texture, 12, 32, '.');
        label->setScale(scale);
        return label;
    };
    _FPSLabel = makeLabel(fpsText);
    _drawnBatchesLabel = makeLabel(batchesText);
    _drawnVerticesLabel = makeLabel(verticesText);
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);

    // The row distance is cut to a whole number: a factor of 1 gives 22 and a factor of 1.5 gives
    // 14. The frame rate is the bottom row, with the batches and then the vertices above it.
    const auto spacing = static_cast<float>(static_cast<int>(22 / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(origin + Vec2(0, 2 * spacing));
    _drawnBatchesLabel->setPosition(origin + Vec2(0, spacing));
    _FPSLabel->setPosition(origin);
}

void Director::pause() {
    // A second pause would save the slow interval as the old one, and resume() could then no
    // longer restore the real rate.
    if (_paused) return;
    _oldAnimationInterval = _animationInterval;
    // Four frames per second keep the screen alive while nothing moves.
    setAnimationInterval(1 / 4.0f);
    _paused = true;
}

void Director::resume() {
    if (!_paused) return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0;
    // Setting the interval does this too, but only while the loop is running; here it also holds
    // for a stopped one, so the pause is not counted as frame time.
    _nextDeltaTimeZero = true;
}

// --- Tear-down ---

void Director::reset() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    // Sent while the listeners are still registered and the caches still exist, so they can let go
    // of what they hold.
    _eventDispatcher->dispatchEvent(_eventResetDirector);

    // Also drops the action manager's per-frame update.
    _scheduler->unscheduleAll();
    // The action manager holds the targets of its actions, and each node holds the action manager: a node
    // that never ran or was never put away (a scene under the running one or pushed and not entered, a
    // popup built and dropped) would outlive the director with all it shows.
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();

    _scenesStack.clear();
    stopAnimation();
    CC_SAFE_RELEASE_NULL(_notificationNode);
    releaseStatsLabels();

    // The texture loader thread reads through the file utilities destroyed below: it stops first.
    if (_textureCache) _textureCache->waitForQuit();

    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    // The task pool's IO worker may be saving a screen capture through the file utilities: the pool
    // is joined first.
    AsyncTaskPool::destroyInstance();
    FileUtils::destroyInstance();
    // The programs are gone by now, so the remembered GL state no longer matches anything that
    // later code could rely on.
    GL::invalidateStateCache();
    RenderState::finalize();
    // The texture cache goes last, after the fonts, animations and sprite frames that refer to its
    // textures.
    destroyTextureCache();
}

void Director::purgeDirector() {
    reset();
    if (_openGLView) {
        // end() destroys the display link and gives back the reference this director holds.
        _openGLView->end();
        _openGLView = nullptr;
    }
    // Gives up the reference from getInstance(). This normally destroys the director, so no member
    // may be touched afterwards.
    release();
}

void Director::restartDirector() {
    reset();
    // This and the next two steps bring back what reset() took away: the render state, the texture
    // cache and the action manager's per-frame update.
    RenderState::initialize();
    initTextureCache();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    startAnimation();

    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine) {
        // A script engine is told last, when the director is ready to take a new first scene.
        ScriptEvent event = {kRestartGame, nullptr};
        engine->sendEvent(&event);
    }
}

// --- DisplayLinkDirector ---

void DisplayLinkDirector::startAnimation() {
    // A clock error only leaves the old value; the first frame's delta time is 0 anyway.
    readClock(_lastUpdate);
    _invalid = false;
    // Without an application (a test driving frames itself) there is no display link to tell.
    if (Application* application = Application::getInstance())
        application->setAnimationInterval(_animationInterval);
    _nextDeltaTimeZero = true;
}

void DisplayLinkDirector::stopAnimation() {
    // Only stops the drawing: mainLoop() still carries out a pending purge or restart.
    _invalid = true;
}

void DisplayLinkDirector::setAnimationInterval(float interval) {
    _animationInterval = interval;
    // A stopped loop just keeps the value, which startAnimation() passes on later. A running one
    // is stopped and started again so that the application gets the new interval.
    if (_invalid) return;
    stopAnimation();
    startAnimation();
}

void DisplayLinkDirector::mainLoop() {
    if (_purgeDirectorInNextLoop) {
        // Cleared before the call, since the object may no longer exist when purgeDirector()
        // returns.
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        // Drained once the frame is complete, so objects autoreleased during the frame stay valid
        // until its end.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// --- Free functions ---

void GLToClipTransform(Mat4* transformOut) {
    if (transformOut == nullptr) return;
    Director* director = Director::getInstance();
    const Mat4& projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    const Mat4& modelview = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    *transformOut = projection * modelview;
}

// Reads a column-major 4x4 matrix: elements 0, 1 and 4, 5 are the x and y parts of the first two
// columns, and 12, 13 are the translation. Everything concerning z is dropped.
void GLToCGAffine(const float* m, AffineTransform* t) {
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

NS_CC_END
