/*
 * Builds a hint bubble from four sprites and a text label, positions them around a pointed-at spot
 * and hides the whole on a tap. init creates the pieces with their turns and opacity, but Layout
 * gives them scale and place, so a tooltip needs a layout before it is shown. SetPointerPosition
 * and SetText can trigger that layout; it works from the stored spot, side and bound rectangle.
 * Touches come through a listener tied to this node's place in the scene.
 */
#include "game/ui/Tooltip.h"

#include <algorithm>
#include <new>

#include "2d/LabelTTF.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "Fonts.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"

using cocos2d::Vec2;

namespace {

// The art is drawn for the largest screens; these bring it to the bubble's size in points.
constexpr float kBubbleScaleX = 0.09374267635340988f;
constexpr float kBubbleScaleY = 0.035153503632528706f;
constexpr float kArrowScale = 0.058589172720881176f;
constexpr float kCornerScale = 0.035153503632528706f;
constexpr uint8_t kPieceOpacity = 230;

// First limited to at most the upper end, then to at least 0 (an upper end below 0 gives 0).
float clampInto(float value, float upper) { return std::max(0.0f, std::min(value, upper)); }

// Size of a sprite as drawn at the given scale. A missing sprite counts as zero, so the layout
// arithmetic still works without it.
cocos2d::Size scaledSize(const cocos2d::Sprite* sprite, float sx, float sy) {
    if (sprite == nullptr) return cocos2d::Size::ZERO;
    const cocos2d::Size size = sprite->getContentSize();
    return cocos2d::Size(size.width * sx, size.height * sy);
}

void place(cocos2d::Sprite* sprite, const Vec2& position) {
    if (sprite != nullptr) sprite->setPosition(position);
}

}  // namespace

Tooltip* Tooltip::create(float width) {
    auto* tooltip = new (std::nothrow) Tooltip();
    if (tooltip == nullptr) return nullptr;
    if (!tooltip->init(width)) {
        delete tooltip;
        return nullptr;
    }
    tooltip->autorelease();
    return tooltip;
}

bool Tooltip::init(float width) {
    if (!cocos2d::Layer::init()) return false;
    // The default bounds leave one point free at the left and right: a visible width of 320 gives
    // x from 1 to 319.
    boundRect = cocos2d::Rect(1, 0, ViewMetrics::_visibleSize.width - 2, ViewMetrics::_visibleSize.height);
    bubble = addPiece("tooltip-bubble_final.png", 0);
    arrowHead = addPiece("tooltip-arrow-head.png", 90);
    firstCorner = addPiece("tooltip-bubble-corner.png", 180);
    secondCorner = addPiece("tooltip-bubble-corner.png", 0);
    // The text wraps at nine tenths of the given width, so 100 allows lines of 90; the height of 0
    // leaves the label free to grow downwards in lines.
    textLabel = cocos2d::LabelTTF::create("", Fonts::GOTHAMNARROW_MEDIUM, 6, cocos2d::Size(width * 0.9f, 0),
                                          cocos2d::TextHAlignment::CENTER, cocos2d::TextVAlignment::CENTER);
    if (textLabel != nullptr) {
        textLabel->setColor(cocos2d::Color3B::WHITE);
        addChild(textLabel);
    }
    registerTouches();
    return true;
}

// A frame missing from a damaged bundle gets the shared placeholder: the bubble keeps its pieces, and a
// tap on it still hides it.
cocos2d::Sprite* Tooltip::addPiece(const char* frameName, float rotation) {
    cocos2d::Sprite* piece = BundleFrame::SpriteOrPlaceholder(frameName);
    piece->setOpacity(kPieceOpacity);
    // Pieces turn about their anchor, here the lower-left corner. A piece turned by 180 degrees
    // therefore lies to the left of and below its position, which the offsets in Layout rely on.
    piece->setAnchorPoint(Vec2::ZERO);
    piece->setRotation(rotation);
    addChild(piece);
    return piece;
}

void Tooltip::registerTouches() {
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    // Swallowing applies only to a touch that onTouchBegan claims by returning true, so
    // consumeTouchEvents decides through that result.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { cocos2d::Layer::onTouchMoved(t, e); };
    listener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](cocos2d::Touch* t, cocos2d::Event* e) {
        cocos2d::Layer::onTouchCancelled(t, e);
    };
    // Bound to this node, the listener is dropped by the dispatcher when the node is destroyed, so
    // the captured this is not used after that.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

// Only stores the rectangle; the pieces move at the next Layout. Setting the same spot and side
// again does not cause one.
void Tooltip::SetBoundRect(const cocos2d::Rect& bound) { boundRect = bound; }

void Tooltip::SetPointerPosition(const Vec2& point, TTPointerPosType side) {
    bool changed = false;
    if (side != pointerSide) {
        pointerSide = side;
        changed = true;
    }
    if (point != pointerPosition) {
        pointerPosition = point;
        changed = true;
    }
    if (changed) Layout();
}

void Tooltip::SetText(const std::string& text, bool relayout) {
    if (textLabel != nullptr) textLabel->setString(text);
    // Layout takes no measure of the text: the bubble keeps its size and the label stays centred
    // on it, so a new string alone can do without a layout.
    if (relayout) Layout();
}

void Tooltip::Layout() {
    const float s = cocos2d::Director::getInstance()->getContentScaleFactor();
    const float sx = s * kBubbleScaleX, sy = s * kBubbleScaleY, as = s * kArrowScale, cs = s * kCornerScale;
    const cocos2d::Size b = scaledSize(bubble, sx, sy), a = scaledSize(arrowHead, as, as),
                        c = scaledSize(firstCorner != nullptr ? firstCorner : secondCorner, cs, cs);
    const float W = boundRect.size.width, H = boundRect.size.height;
    const float ox = boundRect.origin.x, oy = boundRect.origin.y;
    // From here on the positions are relative to the lower-left corner of the bounds; ox and oy
    // are added back when the pieces are placed.
    const float px = pointerPosition.x - ox, py = pointerPosition.y - oy;

    float arrowX, arrowY, bubbleX, bubbleY, firstX, firstY, secondX, secondY;
    // Centred on the spot, then held within the width. With W 318, a bubble 100 wide and px 300,
    // the wanted 250 is cut to 218; a bubble wider than the bounds starts at 0.
    bubbleX = clampInto(px - b.width / 2, W - b.width);
    if (pointerSide == TTPointerTop) {
        arrowX = clampInto(px - a.width / 2, W - a.width);
        arrowY = std::min(py + a.height / 2, H - a.height);
        bubbleY = py - b.height;
        firstX = clampInto(bubbleX, W - c.width);
        firstY = bubbleY + b.height;
        secondX = std::max(0.0f, std::min(bubbleX + b.width, W - c.width));
        secondY = bubbleY;
    } else {
        // The arrow is turned the other way on this side and lies to the left of its position,
        // hence the opposite sign. A 6 by 6 arrow covers px - 3 to px + 3 in both cases, unless it
        // is clamped.
        arrowX = clampInto(px + a.width / 2, W - a.width);
        arrowY = std::min(py - a.height / 2, H - a.height);
        bubbleY = py;
        firstX = clampInto(bubbleX, W - c.width);
        firstY = py + b.height;
        // Normally the corner touches the right end of the drawn bubble: bubbleX 100, width 100
        // and a corner of 4 give 196. With W 318 and bubbleX 218, the end at 318 passes 314, so
        // 314 is used.
        secondX = bubbleX + b.width > W - c.width ? W - c.width : bubbleX + b.width - c.width;
        secondX = std::max(0.0f, secondX);
        secondY = py;
    }
    if (arrowHead != nullptr) {
        arrowHead->setRotation(pointerSide == TTPointerTop ? 90 : -90);
        arrowHead->setScale(as);
    }
    place(arrowHead, Vec2(ox + arrowX, oy + arrowY));
    place(bubble, Vec2(ox + bubbleX - c.width, oy + bubbleY));
    place(firstCorner, Vec2(ox + firstX - c.width, oy + firstY));
    place(secondCorner, Vec2(ox + secondX, oy + secondY));
    if (bubble != nullptr) bubble->setScale(sx, sy);
    if (firstCorner != nullptr) firstCorner->setScale(cs);
    if (secondCorner != nullptr) secondCorner->setScale(cs);
    if (textLabel != nullptr) {
        const Vec2 bubbleAt(ox + bubbleX - c.width, oy + bubbleY);
        textLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Starts from the same corner-shifted origin as the bubble sprite, so the text stays in
        // its middle.
        textLabel->setPosition(bubbleAt + Vec2(b.width / 2, b.height / 2));
    }
    setContentSize(b);
}

bool Tooltip::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event*) {
    if (bubble == nullptr || !isVisible()) return false;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    // The bubble is a child, so its bounding box is in this node's space, scale included. Taps on
    // the arrow or corners outside that box are left to other nodes.
    if (!bubble->getBoundingBox().containsPoint(local)) return false;
    setVisible(false);
    // The tooltip is hidden by now in either case; the result only decides whether the touch
    // travels on.
    return consumeTouchEvents;
}

void Tooltip::onTouchEnded(cocos2d::Touch*, cocos2d::Event*) {}
