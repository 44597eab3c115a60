/*
 * Draws a horizontal bar from two end caps, a stretched track and a coloured fill, with round
 * markers along it. Creation refuses a maximum that is not positive, then builds the track, adds
 * the markers and colours the part already reached. The track has to come first, since the other
 * two steps read the sprites it stores in the members. All children share one z-order, so the
 * markers, added later, are drawn over the bar.
 */
#include "game/ui/ProgressBarV2.h"

#include <algorithm>
#include <new>

#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "base/Log.h"

using cocos2d::Vec2;

namespace {

const char* const kSide = "GREY_BAR_BIG_side.png";
const char* const kMiddle = "GREY_BAR_BIG_middle.png";
const char* const kCircle = "GREY_CIRCLE_BIG.png";
const char* const kDefaultIcon = "Gift_Green.png";
const char* const kSmallCoins = "icon_coin_amount2.png";

// A piece missing from a damaged bundle gets the shared placeholder, so the bar keeps its length and its
// milestones their places.
cocos2d::Sprite* frameSprite(const std::string& name) {
    return BundleFrame::SpriteOrPlaceholder(name);
}

}  // namespace

ProgressBarV2* ProgressBarV2::create(int current, int maximum, std::vector<int> milestones,
                                     std::vector<std::string> icons, float width, const cocos2d::Color4B& colour) {
    if (maximum <= 0) {
        cocos2d::log("ProgressBarV2: maximum %d is not positive; no bar", maximum);
        return nullptr;
    }
    auto* bar = new (std::nothrow) ProgressBarV2();
    if (bar == nullptr) return nullptr;
    if (!bar->init(current, maximum, milestones, icons, width, colour)) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

// The maximum must be positive, because it is the divisor for the markers and the fill; create
// checks this, init does not.
bool ProgressBarV2::init(int current, int maximum, std::vector<int> milestones, std::vector<std::string> icons,
                         float width, const cocos2d::Color4B& colour) {
    if (!cocos2d::Layer::init()) return false;
    const cocos2d::Color3B colour3(colour);
    buildTrack(width, colour3);
    for (size_t i = 0; i < milestones.size(); ++i) {
        // A milestone beyond the maximum would lie past the bar's end, so it is left out. The
        // index still advances, which keeps later milestones paired with their own icons.
        if (milestones[i] > maximum) continue;
        // A list of icons shorter than the milestones is filled up with the default icon.
        addMilestone(milestones[i], i < icons.size() ? icons[i] : kDefaultIcon, current, maximum, width, colour3);
    }
    showProgress(current, maximum, width, colour3);
    return true;
}

void ProgressBarV2::buildTrack(float width, const cocos2d::Color3B& colour) {
    leftCap = frameSprite(kSide);
    rightCap = frameSprite(kSide);
    track = frameSprite(kMiddle);
    fill = frameSprite(kMiddle);
    const float cap = leftCap->getContentSize().width;
    const float length = width - 2 * cap;
    leftCap->setAnchorPoint(Vec2::ZERO);
    leftCap->setPosition(Vec2::ZERO);
    addChild(leftCap);
    track->setAnchorPoint(Vec2::ZERO);
    track->setPosition(Vec2(cap, 0));
    track->setScaleX(length / track->getContentSize().width);
    addChild(track);
    // A negative scale mirrors the cap about its left anchor, so it extends to the left of its
    // position. That is why the position below is the bar's right end: with width 200 and caps of
    // 10 it is 10 + 10 + 180 = 200.
    rightCap->setScaleX(-1);
    rightCap->setAnchorPoint(Vec2::ZERO);
    rightCap->setPosition(Vec2(cap + track->getPositionX() + track->getBoundingBox().size.width, 0));
    addChild(rightCap);
    fill->setAnchorPoint(Vec2::ZERO);
    fill->setPosition(Vec2(cap, 0));
    fill->setColor(colour);
    // The fill stays at zero width until showProgress stretches it, so a bar without progress
    // shows only the track.
    fill->setScaleX(0);
    addChild(fill);
    setContentSize(cocos2d::Size(width, 2 * leftCap->getContentSize().height));
}

void ProgressBarV2::addMilestone(int value, const std::string& icon, int current, int maximum, float width,
                                 const cocos2d::Color3B& colour) {
    cocos2d::Sprite* circle = frameSprite(kCircle);
    if (value <= current) circle->setColor(colour);
    // An empty icon name asks for a bare circle.
    if (cocos2d::Sprite* picture = icon.empty() ? nullptr : frameSprite(icon)) {
        if (icon == kSmallCoins) picture->setScale(0.4f);
        picture->setPosition(Vec2(circle->getContentSize().width / 2, circle->getContentSize().height / 2));
        circle->addChild(picture);
    }
    float x = 0;
    // The markers at both ends are anchored by their outer edge so that they stay within the bar;
    // the ones between are centred on their value.
    if (value == 0) {
        circle->setAnchorPoint(Vec2(0, 0.5f));
        x = leftCap->getPositionX();
    } else if (value == maximum) {
        circle->setAnchorPoint(Vec2(1, 0.5f));
        x = rightCap->getPositionX();
    } else {
        // Truncated to a whole number: width 300, value 1 and maximum 7 give 42.857, hence 42.
        x = static_cast<float>(static_cast<int>(static_cast<double>(width) * value / maximum));
    }
    circle->setPosition(Vec2(x, track->getBoundingBox().size.height / 2));
    addChild(circle);
}

void ProgressBarV2::showProgress(int current, int maximum, float width, const cocos2d::Color3B& colour) {
    const float cap = leftCap->getContentSize().width;
    const float length = width - 2 * cap;
    // Measured over the whole bar, caps included. With width 200, caps of 10 and 50 out of 100,
    // progress is 100, of which the left cap takes 10 and the fill 90. The fill stops at 180, and
    // the right cap is coloured only once progress passes 190.
    const float progress = static_cast<float>(current) / static_cast<float>(maximum) * width;
    if (progress <= 0) return;
    leftCap->setColor(colour);
    fill->setScaleX(std::min(length, progress - cap) / fill->getContentSize().width);
    if (progress > length + cap) rightCap->setColor(colour);
}
