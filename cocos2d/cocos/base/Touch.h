#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// One finger, from its began report until its ended or cancelled report has been dispatched. The GL view
// owns it and refreshes it on every report. Points are kept in view coordinates of the design resolution
// (origin top left, y downwards); the location getters convert them to GL coordinates (origin bottom left).
class Touch : public Ref {
public:
    // How a layer receives touches: all fingers of a report at once, or one finger at a time.
    enum class DispatchMode { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    Touch() = default;

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The first report of a finger also captures the start point and makes previous equal to current.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    // The slot the GL view gave this finger, 0 to 14.
    int getID() const { return _id; }
    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

NS_CC_END
