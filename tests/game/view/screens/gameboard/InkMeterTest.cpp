#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/LayerColor.h"
#include "InfoViewFixture.h"
#include "game/view/screens/gameboard/InkMeter.h"

namespace {

using infoviewtest::kInkLabelWidth;

constexpr cocos2d::Color3B kTrack(225, 225, 225);
constexpr cocos2d::Color3B kFill(189, 189, 189);
constexpr cocos2d::Color3B kBehind(10, 20, 30);
constexpr int kMeterY = 100;

struct MeterCase {
    const char* name;
    float value;
};

class InkMeterTest : public infoviewtest::InfoViewFixture, public ::testing::WithParamInterface<MeterCase> {
protected:
    InkMeter* showMeter(float value) {
        scene()->addChild(cocos2d::LayerColor::create(cocos2d::Color4B(kBehind.r, kBehind.g, kBehind.b, 255)));
        InkMeter* meter = InkMeter::create();
        meter->setPosition(cocos2d::Vec2(0, kMeterY));
        meter->setMeterValue(value);
        scene()->addChild(meter);
        return meter;
    }
    cocos2d::Color3B at(int x) { return pixelAt(x, kMeterY + infoviewtest::kInkLabelHeight / 2); }
};

// The track runs from the label's width plus 9 points to 4 points before the view's right edge; the
// fill, from the same start, is the value's share of the track, unclamped.
TEST_P(InkMeterTest, TheFillEndsAtTheValuesShareOfTheTrack) {
    const float value = GetParam().value;
    showMeter(value);
    const float start = kInkLabelWidth + 9;
    const float trackEnd = kWidth - 4;
    const float edge = start + value * (kWidth - kInkLabelWidth - 13);
    EXPECT_EQ(at(2), kBehind);
    EXPECT_TRUE(near(at(6), infoviewtest::kInkLabel));
    EXPECT_EQ(at(kInkLabelWidth + 6), kBehind);
    if (value > 0) EXPECT_EQ(at(static_cast<int>(start)), kFill);
    const int lastFill = static_cast<int>(std::ceil(edge)) - 2;
    if (value > 0 && lastFill < kWidth) EXPECT_EQ(at(lastFill), kFill) << lastFill;
    const int firstAfter = static_cast<int>(std::floor(edge)) + 1;
    if (firstAfter < trackEnd) EXPECT_EQ(at(firstAfter), kTrack) << firstAfter;
    if (value <= 1) EXPECT_EQ(at(kWidth - 2), kBehind);
}

INSTANTIATE_TEST_SUITE_P(Values, InkMeterTest,
                         ::testing::Values(MeterCase{"Empty", 0.0f}, MeterCase{"LowInk", 0.75f},
                                           MeterCase{"EightyPercent", 0.8f}, MeterCase{"Full", 1.0f},
                                           MeterCase{"PastTheTrack", 1.2f}),
                         [](const ::testing::TestParamInfo<MeterCase>& info) { return std::string(info.param.name); });

}  // namespace
