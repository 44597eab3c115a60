/*
 * Shows a value by changing only the width of a fill laid over a track of the same place and
 * height. init measures the label, gives the bar the rest of the visible width and stores that
 * full size, from which setMeterValue works.
 */
#include "game/view/screens/gameboard/InkMeter.h"

#include <new>

#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "base/Director.h"

using cocos2d::Size;
using cocos2d::Vec2;

namespace {

const cocos2d::Color4B kTrackColour(225, 225, 225, 255);
const cocos2d::Color4B kFillColour(189, 189, 189, 255);
// 4 points of margin at each end of the bar and 5 between the label and the track.
constexpr float kEndMargin = 4;
constexpr float kLabelGap = 5;
constexpr int kFillZOrder = 2;

}  // namespace

InkMeter* InkMeter::create() {
    auto* meter = new (std::nothrow) InkMeter();
    if (meter && meter->init()) {
        meter->autorelease();
        return meter;
    }
    delete meter;
    return nullptr;
}

bool InkMeter::init() {
    if (!cocos2d::Layer::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    const Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    meterLabel = cocos2d::Sprite::createWithSpriteFrameName("text_ink.png");
    // An empty sprite stands in for a missing picture; its height of 0 then makes the bar flat
    // too.
    if (!meterLabel) meterLabel = cocos2d::Sprite::create();
    meterLabel->setAnchorPoint(Vec2(0, 0));
    meterLabel->setPosition(Vec2(kEndMargin, 0));
    const Size label = meterLabel->getContentSize();

    // With 320 visible and a 40 wide label the track is 320 - (40 + 8 + 5) = 267 wide. It starts
    // at 49 and ends at 316, leaving the end margin of 4.
    const Size track(visible.width - (label.width + 2 * kEndMargin + kLabelGap), label.height);
    const Vec2 trackOrigin(label.width + kEndMargin + kLabelGap, 0);
    meterTrack = cocos2d::LayerColor::create(kTrackColour, track.width, track.height);
    meterTrack->setAnchorPoint(Vec2(0, 0));
    meterTrack->setPosition(trackOrigin);
    meterFill = cocos2d::LayerColor::create(kFillColour, track.width, track.height);
    meterFill->setAnchorPoint(Vec2(0, 0));
    meterFill->setPosition(trackOrigin);
    meterFullSize = track;
    setContentSize(Size(visible.width, label.height));

    addChild(meterLabel);
    addChild(meterTrack);
    addChild(meterFill, kFillZOrder);
    return true;
}

void InkMeter::setMeterValue(float value) {
    // Computed from the stored full size, so repeated calls do not compound: 0.5 of 267 gives
    // 133.5.
    meterFill->setContentSize(Size(meterFullSize.width * value, meterFullSize.height));
}
