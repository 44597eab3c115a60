#include "base/Touch.h"

#include "base/Director.h"

NS_CC_BEGIN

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

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(_startPoint);
}

Vec2 Touch::getDelta() const {
    return getLocation() - getPreviousLocation();
}

NS_CC_END
