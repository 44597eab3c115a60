#pragma once

#include <stack>

#include "base/Ref.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Console;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Renderer;

enum class MATRIX_STACK_TYPE {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2
};

// The process-wide owner of the frame: its scheduler, action manager and event dispatcher, the three
// matrix stacks and the content scale factor. Every node takes its services from here when made.
class Director : public Ref {
public:
    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

    static Director* getInstance();

    virtual ~Director();
    virtual bool init();
    virtual void setAnimationInterval(float interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    float getAnimationInterval() const { return _animationInterval; }
    unsigned int getTotalFrames() const { return _totalFrames; }

    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);
    Projection getProjection() const { return _projection; }
    float getDeltaTime() const { return _deltaTime; }
    bool isPaused() const { return _paused; }

    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    // Out-of-range types read the model-view top.
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    void resetMatrixStack();
    void initMatrixStack();

protected:
    Director() = default;

    // Picks the stack of a type, nullptr for a value outside the three.
    std::stack<Mat4>* stackFor(MATRIX_STACK_TYPE type);

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;
    std::stack<Mat4> _modelViewMatrixStack;
    std::stack<Mat4> _projectionMatrixStack;
    std::stack<Mat4> _textureMatrixStack;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    float _deltaTime = 0.0f;
    bool _paused = false;
    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Renderer* _renderer = nullptr;
    float _animationInterval = 1.0f / 60;
    unsigned int _totalFrames = 0;
    Console* _console = nullptr;
    bool _isStatusLabelUpdated = true;
};

// The display-link driven director that getInstance() makes.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;
    void setAnimationInterval(float interval) override;
    void stopAnimation() override;
    void startAnimation() override;
    void mainLoop() override;

protected:
    bool _invalid = true;
};

void GLToCGAffine(const float* m, AffineTransform* t);

NS_CC_END
