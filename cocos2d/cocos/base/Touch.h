#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

NS_CC_BEGIN

// One finger, from the report that put it down to the one that lifted it. Points are view
// coordinates in design units (origin top left, y down); getLocation and getPreviousLocation give
// GL coordinates (origin bottom left).
class Touch : public Ref {
public:
    // Fingers the GL view tracks at once; an event reserves room for exactly that many.
    static constexpr int MAX_TOUCHES = 15;

    Touch() = default;

    // The first report of a finger also becomes its start point, with previous = current.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    int getId() const { return _id; }
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // Current minus previous location, in GL coordinates.
    Vec2 getDelta() const;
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
