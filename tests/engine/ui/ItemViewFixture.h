#pragma once

#include <cstdint>
#include <initializer_list>

#include "UIFixture.h"
#include "base/Utils.h"
#include "math/Vec2.h"
#include "platform/Device.h"

// List and page views on a screen of 160 DPI at GL view scale 1, so one point is 1/160 inch (a drag
// takes over from a child after 7 points). Time is the fixture's clock: touches read it for the finger's
// speed, frames move it.
class ItemViewFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        cocos2d::Device::setDPIForTesting(160);
        cocos2d::utils::setTimeSourceForTesting(
            [this] { return static_cast<int64_t>(_now.tv_sec) * 1000 + _now.tv_usec / 1000; });
        ASSERT_EQ(glView()->getScaleX(), 1.0f);
        ASSERT_EQ(glView()->getScaleY(), 1.0f);
    }
    void TearDown() override {
        cocos2d::utils::setTimeSourceForTesting(nullptr);
        cocos2d::Device::setDPIForTesting(0);
        UIFixture::TearDown();
    }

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
