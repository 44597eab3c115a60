#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "UIFixture.h"
#include "base/Utils.h"
#include "platform/Device.h"
#include "support/GeometryMatchers.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

// Positions reached through touches pass the camera's unprojection, which rounds in the last bits.
inline ::testing::AssertionResult near(const cocos2d::Vec2& actual, const cocos2d::Vec2& expected) {
    if (std::fabs(actual.x - expected.x) <= 0.001f && std::fabs(actual.y - expected.y) <= 0.001f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not near (" << expected.x
                                         << ", " << expected.y << ")";
}

// Scroll views in the 480 x 320 frame at 160 dots per inch and GL view scale 1 (7 points are then
// 7/160 inch, the take-over threshold), with the clock the frames run on also serving the
// millisecond time of the touch gathering.
class ScrollViewFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        cocos2d::Device::setDPIForTesting(160);
        cocos2d::utils::setTimeSourceForTesting(
            [this] { return static_cast<int64_t>(_now.tv_sec) * 1000 + static_cast<int64_t>(_now.tv_usec) / 1000; });
        ASSERT_FLOAT_EQ(glView()->getScaleX(), 1.0f);
        ASSERT_FLOAT_EQ(glView()->getScaleY(), 1.0f);
    }
    void TearDown() override {
        cocos2d::utils::setTimeSourceForTesting(nullptr);
        cocos2d::Device::setDPIForTesting(0);
        UIFixture::TearDown();
    }

    // A 200 x 200 view at window (100, 60), so its centre is window (200, 160), over an inner
    // container of the given size, recording its events with the inner container's position.
    cocos2d::ui::ScrollView* placed(cocos2d::ui::ScrollView::Direction direction, const cocos2d::Size& inner, bool bounce = false) {
        cocos2d::ui::ScrollView* view = cocos2d::ui::ScrollView::create();
        view->setDirection(direction);
        view->setBounceEnabled(bounce);
        view->setContentSize(cocos2d::Size(200, 200));
        view->setInnerContainerSize(inner);
        view->setPosition(cocos2d::Vec2(100, 60));
        view->addEventListener([this, view](cocos2d::Ref* sender, cocos2d::ui::ScrollView::EventType event) {
            EXPECT_EQ(sender, view);
            _events.push_back(static_cast<int>(event));
            _positions.push_back(view->getInnerContainerPosition());
        });
        scene()->addChild(view);
        stepFrame();
        _events.clear();
        _positions.clear();
        return view;
    }

    // A button of 160 x 120 points whose centre shows at window (200, 160) while the content rests at
    // its top-left corner.
    cocos2d::ui::Button* buttonIn(cocos2d::ui::ScrollView* view) {
        cocos2d::ui::Button* button = cocos2d::ui::Button::create();
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(cocos2d::Size(160, 120));
        const cocos2d::Size& inner = view->getInnerContainerSize();
        button->setPosition(cocos2d::Vec2(100, inner.height - 100));
        view->addChild(button);
        return button;
    }

    // Steps frames of 1/60 s until the auto-scroll-ended event or the limit; the seconds it took.
    float runUntilAutoScrollEnds(float limit = 5.0f) {
        float elapsed = 0;
        while (elapsed < limit) {
            stepFrame();
            elapsed += 1.0f / 60;
            if (hasEvent(cocos2d::ui::ScrollView::EventType::AUTOSCROLL_ENDED)) break;
        }
        return elapsed;
    }

    bool hasEvent(cocos2d::ui::ScrollView::EventType event) const {
        for (int e : _events) {
            if (e == static_cast<int>(event)) return true;
        }
        return false;
    }

    std::vector<int> _events;
    std::vector<cocos2d::Vec2> _positions;
};

