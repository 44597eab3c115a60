#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/LayerColor.h"
#include "2d/SpriteFrameCache.h"
#include "InfoViewFixture.h"
#include "game/view/screens/gameboard/InkMeter.h"

namespace {

constexpr cocos2d::Color3B kTrack(225, 225, 225);
constexpr cocos2d::Color3B kFill(189, 189, 189);
constexpr cocos2d::Color3B kBehind(10, 20, 30);
constexpr float kMeterY = 100;

struct MeterCase {
    const char* name;
    viewtest::Window window;
    float value;
};

class InkMeterTest : public infoviewtest::InfoViewFixture, public ::testing::WithParamInterface<MeterCase> {
protected:
    viewtest::Window launchWindow() const override { return GetParam().window; }

    // Over a dark layer, at the left edge of the window, as the drawing overlay adds it.
    InkMeter* showMeter(float value) {
        scene()->addChild(cocos2d::LayerColor::create(cocos2d::Color4B(kBehind.r, kBehind.g, kBehind.b, 255)));
        InkMeter* meter = InkMeter::create();
        meter->setPosition(origin() + cocos2d::Vec2(0, kMeterY));
        meter->setMeterValue(value);
        scene()->addChild(meter);
        return meter;
    }
    static cocos2d::Size label() {
        return cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("text_ink.png")->getOriginalSize();
    }
    // The colour at x points from the window's left edge, on the meter's middle row.
    cocos2d::Color3B at(const cctest::RgbaImage& frame, float x) const {
        return pixelOf(frame, origin() + cocos2d::Vec2(x, kMeterY + label().height / 2));
    }
};

// The "ink" text lies in the window at the meter's left; the track runs from the label's width plus 9
// points to 4 points before the window's right edge; the fill, from the same start, is the value's
// share of the track, unclamped.
TEST_P(InkMeterTest, TheFillEndsAtTheValuesShareOfTheTrack) {
    drawFramesSeen();
    const float value = GetParam().value;
    InkMeter* meter = showMeter(value);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    const float width = visible().width;
    const float start = label().width + 9;
    const float trackEnd = width - 4;
    const float edge = start + value * (width - label().width - 13);
    EXPECT_TRUE(inWindow(worldBox(meter)));
    EXPECT_GT(pixelsNear(frame, cocos2d::Rect(origin().x, origin().y + kMeterY, start, label().height),
                         rgb(infoviewtest::kInkLabel)),
              20)
        << "the label's text";
    EXPECT_EQ(at(frame, 2), kBehind);
    EXPECT_EQ(at(frame, start - 3), kBehind);
    if (value > 0) {
        EXPECT_EQ(at(frame, start + 1), kFill);
    }
    const float lastFill = edge - 1;
    if (value > 0 && lastFill < width) {
        EXPECT_EQ(at(frame, lastFill), kFill) << lastFill;
    }
    const float firstAfter = edge + 1;
    if (firstAfter < trackEnd) {
        EXPECT_EQ(at(frame, firstAfter), kTrack) << firstAfter;
    }
    if (value <= 1) {
        EXPECT_EQ(at(frame, width - 2), kBehind);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, InkMeterTest,
                         ::testing::Values(MeterCase{"Empty", {480, 320}, 0.0f},
                                           MeterCase{"LowInk", {480, 320}, 0.75f},
                                           MeterCase{"EightyPercent", {480, 320}, 0.8f},
                                           MeterCase{"Full", {480, 320}, 1.0f},
                                           MeterCase{"PastTheTrack", {480, 320}, 1.2f},
                                           MeterCase{"EightyPercentNarrowerThanTheDesign", {2048, 1536}, 0.8f}),
                         [](const ::testing::TestParamInfo<MeterCase>& info) { return std::string(info.param.name); });

}  // namespace
