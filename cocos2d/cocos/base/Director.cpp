#include "base/Director.h"

#include <new>

#include "2d/ActionManager.h"
#include "base/Console.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

namespace {
Director* s_sharedDirector = nullptr;
}  // namespace

Director* Director::getInstance() {
    if (!s_sharedDirector) {
        s_sharedDirector = new (std::nothrow) DisplayLinkDirector();
        if (s_sharedDirector) s_sharedDirector->init();
    }
    return s_sharedDirector;
}

bool Director::init() {
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _contentScaleFactor = 1.0f;

    _console = new (std::nothrow) Console();
    setLogConsole(_console);
    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    // Actions step before every other per-frame callback.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    initMatrixStack();
    _renderer = new (std::nothrow) Renderer();
    RenderState::initialize();
    return true;
}

Director::~Director() {
    CC_SAFE_RELEASE(_scheduler);
    CC_SAFE_RELEASE(_actionManager);
    delete _renderer;
    setLogConsole(nullptr);
    delete _console;
    s_sharedDirector = nullptr;
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor == _contentScaleFactor) return;
    _contentScaleFactor = scaleFactor;
    _isStatusLabelUpdated = true;
}

Size Director::getWinSizeInPixels() const {
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const {
    return Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return Vec2::ZERO;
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
        stack->push(Mat4::IDENTITY);
    }
}

void Director::resetMatrixStack() {
    initMatrixStack();
}

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
    auto* stack = stackFor(type);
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
    if (stack) stack->top().multiply(mat);
}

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

void DisplayLinkDirector::setAnimationInterval(float interval) {
    _animationInterval = interval;
}

void DisplayLinkDirector::stopAnimation() {
    _invalid = true;
}

void DisplayLinkDirector::startAnimation() {
    _invalid = false;
}

void DisplayLinkDirector::mainLoop() {}

void GLToCGAffine(const float* m, AffineTransform* t) {
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

NS_CC_END
