/*
 * Lays out and fades a scroll indicator made of three protected sprites: a stretched body with a
 * cap at each end. onScrolled reads the parent's inner container, derives the bar's length and
 * place, and with auto-hide on refills a countdown. The per-frame update runs that countdown down
 * and dims the bar, unless a touch holds it. Two opacities are involved: _opacity is the full
 * value asked for, while ProtectedNode::setOpacity sets what is drawn.
 */
#include "ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "base/ScreenCapture.h"
#include "ui/WidgetImages.h"

NS_CC_BEGIN

namespace ui {

namespace {

const Color3B kDefaultColor(52, 65, 87);
// While the content is pulled past an edge the bar shrinks this many times faster than the pull.
constexpr float kBounceShrinkFactor = 20.0f;

}  // namespace

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parentScroll(parent), _direction(direction) {}

ScrollViewBar::~ScrollViewBar() = default;

// The parent must be non-null and already have its inner container, because init lays the bar out
// through onScrolled. It is held as a plain pointer and must outlive later onScrolled calls. The
// result is autoreleased, so the caller has to add or retain it.
ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction) {
    auto* bar = new ScrollViewBar(parent, direction);
    if (bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

bool ScrollViewBar::init() {
    if (!ProtectedNode::init()) return false;

    _upperHalfCircle = utils::createSpriteFromBase64Cached(HALF_CIRCLE_IMAGE, "/__halfCircleImage");
    _body = utils::createSpriteFromBase64Cached(BODY_IMAGE, "/__bodyImage");
    if (!_upperHalfCircle || !_body) return false;
    _upperHalfCircle->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    // The negative scale flips this cap about its bottom anchor, so it hangs below the body while
    // the upper cap rises above it.
    _lowerHalfCircle->setScaleY(-1);
    _lowerHalfCircle->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    _body->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    addProtectedChild(_upperHalfCircle);
    addProtectedChild(_lowerHalfCircle);
    addProtectedChild(_body);

    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setColor(kDefaultColor);
    // With auto-hide on by default this shows the bar and starts the countdown, so both are reset
    // to 0 afterwards; in the reverse order a new bar would appear before any scrolling.
    onScrolled(Vec2::ZERO);
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0;
    // The sprites are stacked upright; a clockwise quarter turn makes the length run to the right.
    if (_direction == ScrollView::Direction::HORIZONTAL) setRotation(90);
    return true;
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::update(float deltaTime) { processAutoHide(deltaTime); }

// For a vertical bar x is the gap to the right edge and y the gap kept at both ends; a horizontal
// bar swaps the two. Nothing moves until the next onScrolled.
void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner) {
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginFromBoundary = positionFromCorner.x;
        _marginForLength = positionFromCorner.y;
    } else {
        _marginForLength = positionFromCorner.x;
        _marginFromBoundary = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == ScrollView::Direction::VERTICAL) return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
    const float scale = width / _body->getContentSize().width;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    // The minus sign keeps the flip made in init.
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool autoHideEnabled) {
    _autoHideEnabled = autoHideEnabled;
    const bool showFully = !_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0;
    ProtectedNode::setOpacity(showFully ? _opacity : 0);
}

void ScrollViewBar::onTouchBegan() {
    if (_autoHideEnabled) _touching = true;
}

// Touching a hidden bar without scrolling leaves the time at 0, so releasing does not make it
// appear.
void ScrollViewBar::onTouchEnded() {
    if (!_autoHideEnabled) return;
    _touching = false;
    // The fade starts over from the release, not from the last movement under the finger.
    if (_autoHideRemainingTime > 0) _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary) {
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }

    const Layout* inner = _parentScroll->getInnerContainer();
    float containerSize = 0;
    float viewSize = 0;
    float outOfBoundaryValue = 0;
    float innerContainerPosition = 0;
    if (_direction == ScrollView::Direction::VERTICAL) {
        containerSize = inner->getContentSize().height;
        viewSize = _parentScroll->getContentSize().height;
        outOfBoundaryValue = outOfBoundary.y;
        innerContainerPosition = -inner->getPositionY();
    } else if (_direction == ScrollView::Direction::HORIZONTAL) {
        containerSize = inner->getContentSize().width;
        viewSize = _parentScroll->getContentSize().width;
        outOfBoundaryValue = outOfBoundary.x;
        innerContainerPosition = -inner->getPositionX();
    }

    // For a view of 300, content of 600 and end margins of 20, the length is 260 * 300 / 600 =
    // 130. Pulled 30 past an edge, the denominator becomes 600 + 30 * 20 = 1200 and the bar
    // shrinks to 65.
    float lengthDenominator = containerSize;
    if (outOfBoundaryValue != 0) lengthDenominator += std::fabs(outOfBoundaryValue) * kBounceShrinkFactor;
    // A view without a size yet has no content to show a share of.
    const float length = lengthDenominator > 0
                             ? std::fabs(viewSize - 2 * _marginForLength) * (viewSize / lengthDenominator)
                             : 0.0f;
    updateLength(length);

    // The ratio is the scrolled share of the hidden content. In the same example an inner
    // container at -150 gives 150 / 300 = 0.5, placing the bar at (300 - 130 - 40) * 0.5 + 20 =
    // 85. Content as large as the view leaves nothing to divide by and uses 0.
    float positionDenominator = containerSize - viewSize;
    if (outOfBoundaryValue != 0) positionDenominator += std::fabs(outOfBoundaryValue);
    const float ratio =
        positionDenominator != 0 ? std::clamp(innerContainerPosition / positionDenominator, 0.0f, 1.0f) : 0.0f;
    const float along = (viewSize - length - 2 * _marginForLength) * ratio + _marginForLength;
    if (_direction == ScrollView::Direction::VERTICAL) {
        setPosition(Vec2(_parentScroll->getContentSize().width - _marginFromBoundary, along));
    } else if (_direction == ScrollView::Direction::HORIZONTAL) {
        setPosition(Vec2(along, _marginFromBoundary));
    }
}

// Stretching the body alone and moving the upper cap keeps the round ends undistorted.
void ScrollViewBar::updateLength(float length) {
    _body->setScaleY(length / _body->getTextureRect().size.height);
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

void ScrollViewBar::processAutoHide(float deltaTime) {
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0 || _touching) return;
    _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime - deltaTime);
    // The fade is linear: with 0.1 of 0.2 seconds left, an opacity of 102 is drawn at about 51.
    ProtectedNode::setOpacity(static_cast<uint8_t>(_opacity * (_autoHideRemainingTime / _autoHideTime)));
}

}  // namespace ui

NS_CC_END
