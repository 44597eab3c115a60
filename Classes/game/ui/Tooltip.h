#pragma once

#include <string>

#include "2d/Layer.h"

namespace cocos2d {
class LabelTTF;
class Sprite;
}  // namespace cocos2d

// Which side of the bubble the pointed-at spot lies on.
enum TTPointerPosType : int {
    TTPointerTop = 0,     // the bubble hangs below the spot
    TTPointerBottom = 1,  // the bubble stands above the spot
};

// A hint bubble with an arrow head pointing at a spot; a tap on the bubble hides it. It stays inside a
// bound rectangle, sliding the bubble along the edge while the arrow keeps following the spot.
class Tooltip : public cocos2d::Layer {
public:
    static Tooltip* create(float width);

    using cocos2d::Layer::init;
    bool init(float width);

    void SetBoundRect(const cocos2d::Rect& bound);
    // Lays out only when the spot or the side changed.
    void SetPointerPosition(const cocos2d::Vec2& point, TTPointerPosType side);
    void SetText(const std::string& text, bool relayout);
    // With consumption off, the tap that hides the bubble still reaches the nodes below.
    void SetConsumeTouchEvents(bool consume) { consumeTouchEvents = consume; }
    void Layout();

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;

protected:
    TTPointerPosType pointerSide = TTPointerTop;
    cocos2d::Vec2 pointerPosition;
    cocos2d::Rect boundRect;
    cocos2d::Sprite* bubble = nullptr;
    cocos2d::Sprite* arrowHead = nullptr;
    cocos2d::Sprite* firstCorner = nullptr;
    cocos2d::Sprite* secondCorner = nullptr;
    cocos2d::LabelTTF* textLabel = nullptr;
    bool consumeTouchEvents = true;

private:
    cocos2d::Sprite* addPiece(const char* frameName, float rotation);
    void registerTouches();
};
