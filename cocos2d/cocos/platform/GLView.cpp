/*
 * Maps design units to frame pixels for drawing, and turns raw platform touches into engine touch
 * events in design units. Setting a design resolution derives two scales and a centred viewport
 * rectangle; the viewport, scissor, visible-area and touch conversions all read these, so they
 * hold only after that calculation has run. Touch state is file-level and shared by all views: a
 * bit mask of taken slots, a table of touch objects and a map from platform id to slot. Begin
 * fills the three together, move looks them up, and end or cancel clears them before dispatching.
 */
#include "platform/GLView.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <map>
#include <new>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Touch.h"

NS_CC_BEGIN

namespace {

// Touch intake is shared by every GL view: one finger, one slot, from began to ended.
Touch* s_touches[EventTouch::MAX_TOUCHES] = {};
// Bit i is set while slot i is taken, so 0b101 means slots 0 and 2 are in use.
uint32_t s_indexBitsUsed = 0;
// Platform id to slot. An id is present only from its began until its ended or cancelled, which is
// how later reports find their touch and unknown ids are skipped.
std::map<intptr_t, int> s_touchIdReorderMap;

// Takes the lowest free slot: with mask 0b101 it returns 1 and leaves 0b111. Returns -1 when every
// slot is taken.
int takeUnusedIndex() {
    for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
        const uint32_t bit = 1u << i;
        if ((s_indexBitsUsed & bit) != 0) continue;
        s_indexBitsUsed |= bit;
        return i;
    }
    return -1;
}

void releaseIndex(int index) {
    // A shift by a negative or too large count is undefined, so an out-of-range index must not
    // reach the mask.
    if (index < 0 || index >= EventTouch::MAX_TOUCHES) return;
    s_indexBitsUsed &= ~(1u << index);
}

void dispatchTouchReport(EventTouch::EventCode eventCode, const std::vector<Touch*>& touches) {
    // The event lives on the stack, so a listener must not keep a pointer to it after dispatch.
    EventTouch event;
    event.setEventCode(eventCode);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

// In field order: 5, 6 and 5 bits of red, green and blue, no alpha, 16 bits of depth, no stencil.
GLContextAttrs GLView::_glContextAttrs = {5, 6, 5, 0, 16, 0};

void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs) {
    _glContextAttrs = glContextAttrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return _glContextAttrs;
}

void GLView::pollInputEvents() {
    pollEvents();
}

void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

// Derives scales and viewport from frame, design size and policy. For a 1920x1080 frame and a
// 960x640 design the raw scales are 2 and 1.6875. NO_BORDER uses 2, giving a 1920x1280 viewport at
// y -100; SHOW_ALL uses 1.6875, giving 1620x1080 at x 150.
void GLView::updateDesignResolutionSize() {
    // Leaves the earlier scales in place; a zero size would otherwise lead to division by zero
    // here or in the conversions that divide by a scale.
    if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // Rounded up so the viewport is never narrower than the frame: 1920 / 1.6875 = 1137.8
            // becomes 1138. This overwrites the width the caller asked for.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        default:
            break;
    }
    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect(_frameOrigin.x + (_screenSize.width - viewPortW) / 2,
                          _frameOrigin.y + (_screenSize.height - viewPortH) / 2, viewPortW, viewPortH);

    Director* director = Director::getInstance();
    // The new size has to be stored before the projection is set again, because the projection is
    // rebuilt from it.
    director->_winSizeInPoints = getDesignResolutionSize();
    director->_isStatusLabelUpdated = true;
    director->setProjection(director->getProjection());
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

// Only NO_BORDER crops the design area. With a 1920x1080 frame, a 960x640 design and scale 2,
// 960x540 is visible, starting at (0, 50).
Size GLView::getVisibleSize() const {
    if (_resolutionPolicy != ResolutionPolicy::NO_BORDER) return _designResolutionSize;
    return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy != ResolutionPolicy::NO_BORDER) return Vec2::ZERO;
    return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    experimental::Viewport viewport(x * _scaleX + _viewPortRect.origin.x,
                                    y * _scaleY + _viewPortRect.origin.y, w * _scaleX, h * _scaleY);
    Camera::setDefaultViewport(viewport);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
              static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
              static_cast<GLsizei>(h * _scaleY));
}

bool GLView::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

// Inverse of setScissorInPoints. That method truncates to whole pixels, so the values read back
// can differ slightly from those set.
Rect GLView::getScissorRect() const {
    GLfloat params[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, params);
    return Rect((params[0] - _viewPortRect.origin.x) / _scaleX,
                (params[1] - _viewPortRect.origin.y) / _scaleY, params[2] / _scaleX, params[3] / _scaleY);
}

void GLView::renderScene(Scene* scene, Renderer* renderer) {
    scene->render(renderer, Mat4::IDENTITY, nullptr);
}

Vec2 GLView::toDesign(float x, float y) const {
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    std::vector<Touch*> touches;
    touches.reserve(EventTouch::MAX_TOUCHES);
    for (int i = 0; i < num; ++i) {
        // A repeated began for a finger already held keeps its existing touch and slot.
        if (s_touchIdReorderMap.count(ids[i]) != 0) continue;
        // A finger beyond the slots is ignored for its whole life: its id never enters the map.
        const int slot = takeUnusedIndex();
        if (slot < 0) continue;
        auto* touch = new (std::nothrow) Touch();
        if (touch == nullptr) {
            releaseIndex(slot);
            continue;
        }
        // The table owns the reference that came with creation; it is released once the finger's
        // end or cancel has been dispatched.
        s_touches[slot] = touch;
        const Vec2 point = toDesign(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        s_touchIdReorderMap[ids[i]] = slot;
        touches.push_back(touch);
    }
    // One event carries all new fingers of the batch, and none is sent when every id was skipped.
    if (touches.empty()) return;
    dispatchTouchReport(EventTouch::EventCode::BEGAN, touches);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]) {
    std::vector<Touch*> touches;
    touches.reserve(EventTouch::MAX_TOUCHES);
    for (int i = 0; i < num; ++i) {
        // Force arrays are optional; without them both values are reported as 0.
        const float force = fs ? fs[i] : 0.0f;
        const float maxForce = ms ? ms[i] : 0.0f;
        auto found = s_touchIdReorderMap.find(ids[i]);
        if (found == s_touchIdReorderMap.end()) continue;
        Touch* touch = s_touches[found->second];
        if (touch == nullptr) return;
        const Vec2 point = toDesign(xs[i], ys[i]);
        touch->setTouchInfo(found->second, point.x, point.y, force, maxForce);
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    dispatchTouchReport(EventTouch::EventCode::MOVED, touches);
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[],
                                        float ys[]) {
    std::vector<Touch*> touches;
    touches.reserve(EventTouch::MAX_TOUCHES);
    for (int i = 0; i < num; ++i) {
        auto found = s_touchIdReorderMap.find(ids[i]);
        if (found == s_touchIdReorderMap.end()) continue;
        // Copied out because erasing the map entry below invalidates the iterator.
        const int slot = found->second;
        Touch* touch = s_touches[slot];
        if (touch == nullptr) return;
        const Vec2 point = toDesign(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        touches.push_back(touch);
        // Slot, mask bit and id are freed before dispatch, so listeners no longer find this finger
        // in getAllTouches. The local list keeps the pointer for the event and the release after
        // it.
        s_touches[slot] = nullptr;
        releaseIndex(slot);
        s_touchIdReorderMap.erase(found);
    }
    if (touches.empty()) return;
    dispatchTouchReport(eventCode, touches);
    // The slot table's reference; a listener that retained a touch keeps it.
    for (Touch* touch : touches) touch->release();
}

// The touches are not retained for the caller, so a pointer kept beyond the finger's end needs its
// own retain.
std::vector<Touch*> GLView::getAllTouches() {
    std::vector<Touch*> touches;
    for (Touch* touch : s_touches) {
        if (touch != nullptr) touches.push_back(touch);
    }
    return touches;
}

NS_CC_END
