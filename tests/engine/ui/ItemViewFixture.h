#pragma once

#include <initializer_list>

#include "ScrollViewFixture.h"
#include "math/Vec2.h"

// List and page views in the scroll views' surroundings (160 DPI, GL view scale 1, the frames' clock
// as the touches' clock), driven by frames of a fixed step and scripted drags.
class ItemViewFixture : public ScrollViewFixture {
protected:
    // Frames of the given step until the time has passed.
    void runFor(float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds - step / 2; t += step) stepFrame(step);
    }

    // A finger pressed at the first point that moves through the others, one move per interval, and
    // lifts where it last was (one interval later).
    void drag(std::initializer_list<cocos2d::Vec2> points, float interval) {
        const cocos2d::Vec2* point = points.begin();
        down(point->x, point->y);
        for (++point; point != points.end(); ++point) {
            advanceClock(interval);
            move(point->x, point->y);
        }
        advanceClock(interval);
        const cocos2d::Vec2 last = *(points.end() - 1);
        up(last.x, last.y);
    }
};
