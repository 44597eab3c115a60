#pragma once

#include <functional>
#include <string>

#include "base/Vector.h"
#include "ui/ScrollView.h"

NS_CC_BEGIN

namespace ui {

// A scroll view whose widget children are items in one column (vertical) or one row (horizontal), a
// fixed margin apart. The inner container is sized to the items' total length, an item can be scrolled
// to a chosen place of the view, and a magnetic mode ends every release and fling with an item resting
// on a reference point of the view. A touch on an item reports its start and end.
class ListView : public ScrollView {
public:
    enum class MagneticType { NONE = 0, CENTER = 1, BOTH_END = 2, LEFT = 3, RIGHT = 4, TOP = 5, BOTTOM = 6 };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    static Ref* createInstance();

    // --- Items ---
    void pushBackCustomItem(Widget* item);
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    ssize_t getIndex(Widget* item) const;
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }

    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setMagneticType(MagneticType magneticType);
    MagneticType getMagneticType() const { return _magneticType; }

    // --- Finding and showing items ---
    // The item whose anchor point (a fraction of its size) lies nearest to the target, in the inner
    // container's space; null without items. The items must be laid out in order.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const;
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                  const Vec2& itemAnchorPoint) const;
    Widget* getCenterItemInCurrentView() const;
    // Brings the item's anchor point to the given fraction of the view, eased over the time.
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

    using ScrollView::addEventListener;
    void addEventListener(const ccListViewCallback& callback) { _eventCallback = callback; }

    // --- Scroll view ---
    void setDirection(Direction direction) override;
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    // --- Widget and node ---
    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void requestDoLayout() override;
    void doLayout() override;
    bool init() override;

protected:
    ListView();
    ~ListView() override;

    virtual void onItemListChanged();
    virtual void remedyLayoutParameter(Widget* item);

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) override;
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    void handleReleaseLogic(Touch* touch) override;

    void updateInnerContainerSize();
    // The inner container position that puts the item's anchor point at the given fraction of the view.
    Vec2 calculateItemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;
    void startMagneticScroll();
    void selectedItemEvent(TouchEventType event);

    Vector<Widget*> _items;
    MagneticType _magneticType = MagneticType::NONE;
    float _itemsMargin = 0;
    ssize_t _curSelectedIndex = -1;
    bool _innerContainerDoLayoutDirty = true;
    ccListViewCallback _eventCallback;

private:
    // Widening of the bounds that lets a magnetic list bring its first and last items to the reference
    // point: the first item's adjustment and the last item's.
    void magneticBoundaryAdjustments(Size& first, Size& last) const;
    Vec2 viewPointOf(const Vec2& ratioInView) const;
};

// The reference point (a fraction of a size) of each magnetic type; (0, 0) for none and unknown types.
Vec2 getAnchorPointByMagneticType(ListView::MagneticType magneticType);
// The item's point at the given fraction of its size, in its parent's space.
Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint);
// Binary search between two items of known distance to the target; ties go to the lower index.
Widget* findClosestItem(const Vec2& targetPosition, const Vector<Widget*>& items, const Vec2& itemAnchorPoint,
                        ssize_t firstIndex, float distanceFromFirst, ssize_t lastIndex, float distanceFromLast);

}  // namespace ui

NS_CC_END
