#pragma once

#include <cstdint>

#include "2d/ProtectedNode.h"
#include "ui/ScrollView.h"

NS_CC_BEGIN

class Sprite;

namespace ui {

// The thin bar beside a scroll view: a stretched body between two half-disc caps whose length and
// place show the visible part of the content. It shows fully while the content moves or a finger is
// down and fades out once both have stopped.
class ScrollViewBar : public ProtectedNode {
public:
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool autoHideEnabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void onTouchBegan();
    void onTouchEnded();

    virtual void onScrolled(const Vec2& outOfBoundary);

    void onEnter() override;
    void update(float deltaTime) override;
    // The opacity the bar shows while visible; what is on screen follows the fade.
    uint8_t getOpacity() const override { return _opacity; }
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }
    bool init() override;

protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);
    ~ScrollViewBar() override;

private:
    void updateLength(float length);
    void processAutoHide(float deltaTime);

    ScrollView* _parentScroll;
    ScrollView::Direction _direction;
    Sprite* _upperHalfCircle = nullptr;
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    uint8_t _opacity = 102;
    float _marginFromBoundary = 20;
    float _marginForLength = 20;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0;
};

}  // namespace ui

NS_CC_END
