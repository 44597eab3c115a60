#include "base/Touch.h"

#include "base/Director.h"

NS_CC_BEGIN

namespace {

// View coordinates have their origin at the top left, GL coordinates at the bottom left of the window.
Vec2 toGL(const Vec2& point) {
    return Director::getInstance()->convertToGL(point);
}

}  // namespace

Vec2 Touch::getLocation() const {
    return toGL(_point);
}

Vec2 Touch::getPreviousLocation() const {
    return toGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const {
    return toGL(_startPoint);
}

void Touch::setTouchInfo(int id, float x, float y) {
    setTouchInfo(id, x, y, 0.0f, 0.0f);
}

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce) {
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    _curForce = force;
    _maxForce = maxForce;
    if (_startPointCaptured) return;
    _startPoint = _point;
    _startPointCaptured = true;
    _prevPoint = _point;
}

NS_CC_END
