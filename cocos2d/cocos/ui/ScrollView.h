#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "ui/Layout.h"

NS_CC_BEGIN

class Touch;

// The length of a distance given in points, in inches of the screen: the GL view's scale turns points
// into pixels and the screen density pixels into inches. Drag thresholds are physical distances.
float convertDistanceFromPointToInch(const Vec2& distance);

namespace ui {

class ScrollViewBar;

// A clipped viewport over a larger inner container that holds the user's children. The content follows
// the finger, coasts after a fling, can be pulled past its edges and springs back, and can be moved by
// code at once (jump) or eased over a given time (scroll). It takes a drag over from a child (a button)
// once the finger has travelled far enough along the scroll axis. Thin bars show where the visible part
// lies and fade out when the content rests.
class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class MoveDirection { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        AUTOSCROLL_ENDED = 10,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    static ScrollView* create();
    static Ref* createInstance();

    // --- Configuration ---
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    virtual void stopAutoScroll();

    // --- Moving by code: eased over a time ---
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);

    // --- Moving by code: at once ---
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    virtual void addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }

    // --- Inner container ---
    Layout* getInnerContainer() const { return _innerContainer; }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // --- Scroll bars ---
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner);
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarAutoHideEnabled(bool enabled);

    bool isOutOfBoundary(MoveDirection dir);

    // --- Widget and node ---
    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void update(float dt) override;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* unusedEvent) override;
    void onTouchMoved(Touch* touch, Event* unusedEvent) override;
    void onTouchEnded(Touch* touch, Event* unusedEvent) override;
    void onTouchCancelled(Touch* touch, Event* unusedEvent) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;

protected:
    ScrollView();
    ~ScrollView() override;

    // --- Extension points of the list and page views (virtual, always called through dispatch) ---
    virtual void initScrollBar();
    virtual void removeScrollBar();
    virtual Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO);
    virtual void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack);
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    virtual bool startBounceBackIfNeeded();
    virtual void scrollChildren(const Vec2& deltaMove);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    virtual float getAutoScrollStopEpsilon() const;

    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void doLayout() override;

    // --- Helpers for subclasses ---
    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    Vec2 flattenVectorByDirection(const Vec2& vector) const;
    Vec2 calculateTouchMoveVelocity() const;
    bool calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* currPt, Vec3* prevPt);
    void gatherTouchMove(const Vec2& delta);
    void processAutoScrolling(float deltaTime);
    bool isNecessaryAutoScrollBrake();
    void updateScrollBar(const Vec2& outOfBoundary);
    void dispatchEvent(EventType event);

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0;
    float _bottomBoundary = 0;
    float _leftBoundary = 0;
    float _rightBoundary = 0;
    float _childFocusCancelOffsetInInch = 7.0f / 160;
    std::list<Vec2> _touchMoveDisplacements;
    std::list<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0;
    float _autoScrollAccumulatedTime = 0;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;
    ccScrollViewCallback _eventCallback;

private:
    Vec2 minContainerPosition() const;
    Vec2 percentPosition(const Vec2& percent) const;
    void jumpToDestination(const Vec2& destination);
};

}  // namespace ui

NS_CC_END
