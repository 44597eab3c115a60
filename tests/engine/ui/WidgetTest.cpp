/*
 * Drives Widget in a running scene with simulated touches and checks touch claiming, phases and
 * clicks, focus, size and position, layout parameters and cloning. A tap goes from the fixture
 * through the GL view and the event dispatcher to the widget made by target(), whose listeners
 * fill _events and _clicks; a listener behind the widgets counts in _unclaimed the touches none of
 * them took. The touch phases appear as numbers: 0 began, 1 moved, 2 ended, 3 cancelled. Nodes are
 * autoreleased, so one taken out of the tree lives on until the pool is cleared.
 */
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListener.h"
#include "base/EventListenerTouchOneByOne.h"
#include "ui/Layout.h"

using namespace cocos2d;
using cocos2d::ui::Layout;
using cocos2d::ui::Widget;

namespace {

// Hears the focus events the widgets dispatch.
class FocusProbe : public EventListener {
public:
    // Each event adds the pair of the widget losing focus and the one gaining it, where null
    // stands for none. The vector is not owned and must exist for as long as events can arrive.
    static FocusProbe* create(std::vector<std::pair<Widget*, Widget*>>* events) {
        auto* probe = new FocusProbe();
        // The dispatcher finds listeners by this identifier, so it must be the one focus events
        // are sent under; that is also what makes the cast to EventFocus valid.
        probe->init(Type::FOCUS, "__cc_focus_event", [events](Event* event) {
            auto* focus = static_cast<EventFocus*>(event);
            events->emplace_back(focus->getWidgetLoseFocus(), focus->getWidgetGetFocus());
        });
        probe->autorelease();
        return probe;
    }
    EventListener* clone() override { return nullptr; }
};

// A widget that logs what reaches it from its children and its own size changes.
class ProbeWidget : public Widget {
public:
    // The log is set only after init(), so nothing that runs during init() may write to it;
    // onSizeChanged just counts.
    static ProbeWidget* create(std::vector<std::string>* log) {
        auto* widget = new ProbeWidget();
        widget->init();
        widget->_log = log;
        widget->autorelease();
        return widget;
    }
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override {
        _log->push_back("intercept " + std::to_string(static_cast<int>(event)) + " from " + sender->getName());
        // Passing the event on keeps the normal climb going; without it the widgets further up
        // would hear nothing.
        Widget::interceptTouchEvent(event, sender, touch);
    }
    // An arbitrary fixed size, different from the sizes the tests set, so that a size taken from
    // the renderer can be told from one that was set.
    Size getVirtualRendererSize() const override { return Size(7, 9); }
    int sizeChanges = 0;

protected:
    void onSizeChanged() override {
        ++sizeChanges;
        Widget::onSizeChanged();
    }

private:
    std::vector<std::string>* _log = nullptr;
};

class WidgetTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto* below = EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            ++_unclaimed;
            return false;
        };
        // Positive fixed priorities come after the scene's own listeners, so this one hears a
        // touch only if no widget has swallowed it. It returns false and so never claims the touch
        // itself, and a tap counts once, at its beginning.
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);
    }

    // A touch-enabled 100 x 100 widget at window (100..200, 100..200) that logs its events.
    Widget* target(Node* parent) {
        Widget* widget = Widget::create();
        widget->setName("target");
        // Must come before the size is set: a widget that adapts to its content would only note
        // the 100 x 100 and keep its renderer's size.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(100, 100));
        // With the anchor in the corner the position is the bottom left of the widget, which gives
        // the 100..200 span.
        widget->setAnchorPoint(Vec2::ZERO);
        // Turns the window point into the parent's coordinates, so the widget lands on the same
        // spot under a shifted parent. The parent has to be in its final place already.
        widget->setPosition(parent->convertToNodeSpace(Vec2(100, 100)));
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
            _events.push_back(static_cast<int>(type));
        });
        widget->addClickEventListener([this](Ref*) { ++_clicks; });
        parent->addChild(widget);
        return widget;
    }

    std::vector<int> _events;
    int _clicks = 0;
    int _unclaimed = 0;
};

// The rectangle is in window points and is converted through the parent like the target's, so
// nested layouts can all be given in the same coordinates.
Layout* clippingLayout(Node* parent, const Rect& rect, Layout::ClippingType type = Layout::ClippingType::SCISSOR) {
    Layout* layout = Layout::create();
    layout->setContentSize(rect.size);
    layout->setPosition(parent->convertToNodeSpace(rect.origin));
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    parent->addChild(layout);
    return layout;
}

// --- Touch refusal -------------------------------------------------------------------------------

struct RefusalCase {
    std::string name;
    // Builds the tree under the scene and returns the node the target widget goes into.
    std::function<Node*(Scene*)> build;
    Vec2 touch;
    // True if the target should get the tap, false if it should fall through to the listener
    // behind the widgets.
    bool claimed;
};

class WidgetRefusalTest : public WidgetTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WidgetRefusalTest, TouchIsClaimedOnlyWhenEveryAncestorLetsItThrough) {
    const RefusalCase& c = GetParam();
    target(c.build(scene()));
    // Draws one frame of the new tree before the tap, so the touch meets nodes that have been laid
    // out and visited.
    stepFrame();
    tap(c.touch.x, c.touch.y);
    if (c.claimed) {
        // A tap has no move in it, so just began and ended arrive. In the other branch the counter
        // must be exactly 1, which shows that the touch was passed on and not lost.
        EXPECT_EQ(_events, (std::vector<int>{0, 2}));
        EXPECT_EQ(_unclaimed, 0);
    } else {
        EXPECT_TRUE(_events.empty());
        EXPECT_EQ(_unclaimed, 1);
    }
}

Node* plainParent(Scene* scene) { return scene; }

// Puts depth nodes between the disabled widget and the returned parent, plain nodes and widgets in
// turn. Depth 0 returns the disabled widget itself; depth 3 gives disabled, node, widget, node.
Node* disabledAt(Scene* scene, int depth) {
    Widget* disabled = Widget::create();
    disabled->setEnabled(false);
    scene->addChild(disabled);
    Node* parent = disabled;
    for (int i = 0; i < depth; ++i) {
        // Enabled widgets and plain nodes in between do not hide a disabled ancestor.
        Node* between = (i % 2 == 0) ? static_cast<Node*>(Node::create()) : Widget::create();
        parent->addChild(between);
        parent = between;
    }
    return parent;
}

// The target covers 100..200 both ways. The point (175, 175) is on it but outside a layout that
// ends at 150, while (140, 140) is inside both; so the clipping cases differ from "Claimed" by the
// layouts alone.
INSTANTIATE_TEST_SUITE_P(
    Ancestors, WidgetRefusalTest,
    ::testing::Values(
        RefusalCase{"Claimed", plainParent, Vec2(150, 150), true},
        RefusalCase{"OutsideItsRectangle", plainParent, Vec2(250, 150), false},
        RefusalCase{"DisabledParent", [](Scene* s) { return disabledAt(s, 0); }, Vec2(150, 150), false},
        RefusalCase{"DisabledAncestorThreeLevelsUp", [](Scene* s) { return disabledAt(s, 3); }, Vec2(150, 150), false},
        RefusalCase{"InvisibleAncestorNode",
                    [](Scene* s) {
                        Node* hidden = Node::create();
                        hidden->setVisible(false);
                        s->addChild(hidden);
                        Node* inner = Node::create();
                        hidden->addChild(inner);
                        return inner;
                    },
                    Vec2(150, 150), false},
        RefusalCase{"InsideClippingLayout", [](Scene* s) { return static_cast<Node*>(clippingLayout(s, Rect(0, 0, 150, 150))); },
                    Vec2(140, 140), true},
        RefusalCase{"OutsideClippingLayout", [](Scene* s) { return static_cast<Node*>(clippingLayout(s, Rect(0, 0, 150, 150))); },
                    Vec2(175, 175), false},
        RefusalCase{"OutsideInnerOfNestedClippingLayouts",
                    [](Scene* s) {
                        return static_cast<Node*>(clippingLayout(clippingLayout(s, Rect(0, 0, 300, 300)), Rect(0, 0, 150, 150)));
                    },
                    Vec2(175, 175), false},
        RefusalCase{"OutsideOuterOfNestedClippingLayouts",
                    [](Scene* s) {
                        // The inner layout contains the point here and the outer does not, so
                        // asking just the nearest clipping ancestor would wrongly let the touch
                        // through.
                        return static_cast<Node*>(clippingLayout(clippingLayout(s, Rect(0, 0, 150, 150)), Rect(0, 0, 300, 300)));
                    },
                    Vec2(175, 175), false},
        RefusalCase{"InsideBothNestedClippingLayouts",
                    [](Scene* s) {
                        // Mixes the two ways of clipping: the outer layout uses the scissor and
                        // the inner one the stencil, and a point inside both must still get
                        // through.
                        return static_cast<Node*>(clippingLayout(clippingLayout(s, Rect(0, 0, 300, 300)), Rect(0, 0, 150, 150),
                                                                 Layout::ClippingType::STENCIL));
                    },
                    Vec2(140, 140), true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// --- Touch phases --------------------------------------------------------------------------------

TEST_F(WidgetTest, SlidingOffAndReleasingCancelsWithoutAClick) {
    Widget* widget = target(scene());
    down(150, 150);
    EXPECT_TRUE(widget->isHighlighted());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    // Compared with a small tolerance, as the point has been through float conversions between
    // window and view coordinates.
    EXPECT_LT((widget->getTouchBeganPosition() - Vec2(150, 150)).length(), 1e-3f);
    move(300, 150);
    EXPECT_FALSE(widget->isHighlighted());
    up(300, 150);
    // The move is reported although it has left the widget; where the finger is lifted decides
    // between ended (2) and cancelled (3).
    EXPECT_EQ(_events, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(_clicks, 0);
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
}

TEST_F(WidgetTest, SlidingBackOnBeforeReleaseEndsWithAClick) {
    target(scene());
    down(150, 150);
    move(300, 150);
    move(160, 150);
    up(160, 150);
    // Both moves are reported, the one outside too. Leaving the widget in between does not spoil
    // the click, since the release is on it again.
    EXPECT_EQ(_events, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(_clicks, 1);
}

// The parent gets began, moved and ended from the target. In the second touch the target itself
// hears the cancel as 3, while the parent's log stays at the began.
TEST_F(WidgetTest, EventsClimbToTheParentWidgetButACancelDoesNot) {
    std::vector<std::string> log;
    ProbeWidget* parent = ProbeWidget::create(&log);
    scene()->addChild(parent);
    target(parent);
    down(150, 150);
    move(155, 150);
    up(155, 150);
    EXPECT_EQ(log, (std::vector<std::string>{"intercept 0 from target", "intercept 1 from target", "intercept 2 from target"}));

    log.clear();
    _events.clear();
    down(150, 150);
    cancel(150, 150);
    EXPECT_EQ(log, (std::vector<std::string>{"intercept 0 from target"}));
    EXPECT_EQ(_events, (std::vector<int>{0, 3}));
    EXPECT_EQ(_clicks, 1);  // only the first touch's
}

TEST_F(WidgetTest, ACallbackMayRemoveItsWidget) {
    Widget* widget = target(scene());
    // Replaces the counting click listener that target() set, so _clicks does not move in this
    // test.
    widget->addClickEventListener([widget](Ref*) { widget->removeFromParent(); });
    tap(150, 150);
    // The widget started with the pool's hold and gained the parent's on being added; removal
    // leaves 1. No frame is stepped after the tap, so the pool has not been cleared and the
    // pointer may still be read.
    EXPECT_EQ(widget->getReferenceCount(), 1u);  // only the autorelease pool's hold is left
    EXPECT_EQ(_events, (std::vector<int>{0, 2}));
}

// A handler that puts another in its own place goes on running from its own code: the closure's
// captures (held on the heap, past the function's small buffer) are read after the swap, which the
// address sanitizer reports if the running handler was freed. The new handler hears the next tap.
struct SwapCase {
    const char* name;
    // Installs the handler as a touch or as a click listener, so one test body covers both kinds.
    void (*set)(Widget* widget, std::function<void()> handler);
};

void setTouchHandler(Widget* widget, std::function<void()> handler) {
    widget->addTouchEventListener([handler](Ref*, Widget::TouchEventType type) {
        // A touch listener hears each phase; acting on the end alone makes the handler run once
        // per tap, as a click handler does.
        if (type == Widget::TouchEventType::ENDED) handler();
    });
}

void setClickHandler(Widget* widget, std::function<void()> handler) {
    widget->addClickEventListener([handler](Ref*) { handler(); });
}

class WidgetHandlerSwapTest : public WidgetTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(WidgetHandlerSwapTest, AHandlerThatSetsANewOneRunsToItsEndAndTheNewOneHearsTheNextTap) {
    Widget* widget = target(scene());
    std::vector<std::string> heard;
    const auto set = GetParam().set;
    // Captured by value, so the string belongs to the closure and dies with it; that makes the
    // read after the swap a real test of the closure's life.
    const std::string first = "the first handler, with a name too long for the small buffer";
    set(widget, [&heard, widget, set, first] {
        set(widget, [&heard] { heard.push_back("second"); });
        heard.push_back(first);
    });
    tap(150, 150);
    tap(150, 150);
    // The first tap installs the second handler and still records its own name; the second tap
    // reaches the new handler alone. A swap that took effect too early would record "second" at
    // the first tap.
    EXPECT_EQ(heard, (std::vector<std::string>{first, "second"}));
}

INSTANTIATE_TEST_SUITE_P(Handlers, WidgetHandlerSwapTest,
                         ::testing::Values(SwapCase{"Touch", setTouchHandler}, SwapCase{"Click", setClickHandler}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

// Enabling touch switches swallowing on, whatever was set before. Code that wants touches to pass
// through must therefore call setSwallowTouches(false) after setTouchEnabled(true), as the last
// step does.
TEST_F(WidgetTest, SwallowingSetBeforeTouchIsEnabledIsForgotten) {
    Widget* widget = Widget::create();
    widget->setSwallowTouches(false);
    EXPECT_FALSE(widget->isSwallowTouches());
    widget->setTouchEnabled(true);
    EXPECT_TRUE(widget->isSwallowTouches());
    widget->setSwallowTouches(false);
    EXPECT_FALSE(widget->isSwallowTouches());
}

// --- Focus ---------------------------------------------------------------------------------------

TEST_F(WidgetTest, AClickFocusesTheWidgetOnceAndDestroyingItClearsTheFocus) {
    std::vector<std::pair<Widget*, Widget*>> focusEvents;
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(FocusProbe::create(&focusEvents), 1);
    Widget* widget = target(scene());
    tap(150, 150);
    ASSERT_EQ(focusEvents.size(), 1u);
    EXPECT_EQ(focusEvents[0].first, nullptr);
    EXPECT_EQ(focusEvents[0].second, widget);
    EXPECT_TRUE(widget->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), widget);

    tap(150, 150);
    // The second tap meets a widget that already has the focus, so no further event is sent.
    EXPECT_EQ(focusEvents.size(), 1u);

    widget->removeFromParent();
    // Removal dropped the parent's hold, and clearing the pool drops the last one. The focused
    // widget is kept in a static pointer, which has to be reset when that widget is destroyed or
    // it would dangle.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

TEST_F(WidgetTest, FocusMovesFromTheFocusedWidgetToTheClickedOne) {
    std::vector<std::pair<Widget*, Widget*>> focusEvents;
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(FocusProbe::create(&focusEvents), 1);
    Widget* first = target(scene());
    Widget* second = target(scene());
    second->setPosition(Vec2(300, 100));
    Widget* unfocusable = target(scene());
    // Covers 300..400 by 210..310, above the second widget's 100..200, so the three taps each hit
    // a different widget.
    unfocusable->setPosition(Vec2(300, 210));
    unfocusable->setFocusEnabled(false);
    tap(150, 150);
    tap(350, 150);
    tap(350, 260);
    // The tap on the unfocusable widget sends nothing and takes nothing away: the events are none
    // to first and first to second, and the second keeps the focus.
    ASSERT_EQ(focusEvents.size(), 2u);
    EXPECT_EQ(focusEvents[1].first, first);
    EXPECT_EQ(focusEvents[1].second, second);
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(second->isFocused());
}

// --- Size and position ---------------------------------------------------------------------------

TEST_F(WidgetTest, SettingTheCurrentSizeAgainDoesNotCallOnSizeChanged) {
    std::vector<std::string> log;
    ProbeWidget* widget = ProbeWidget::create(&log);
    widget->ignoreContentAdaptWithSize(false);
    // Creating and setting up the widget may already have changed its size, so the test compares
    // with this count and not with zero.
    const int before = widget->sizeChanges;
    widget->setContentSize(Size(40, 20));
    EXPECT_EQ(widget->sizeChanges, before + 1);
    widget->setContentSize(Size(40, 20));
    EXPECT_EQ(widget->sizeChanges, before + 1);
}

TEST_F(WidgetTest, UnderIgnoreSizeTheSizeIsRecordedAndAppliedWhenIgnoreSizeEnds) {
    std::vector<std::string> log;
    ProbeWidget* widget = ProbeWidget::create(&log);  // its renderer is 7 x 9
    ASSERT_TRUE(widget->isIgnoreContentAdaptWithSize());
    // The widget keeps its renderer's 7 x 9 for now and notes 40 x 20 as the custom size, which
    // takes effect when the adapting is switched off.
    widget->setContentSize(Size(40, 20));
    EXPECT_EQ(widget->getContentSize(), Size(7, 9));
    EXPECT_EQ(widget->getCustomSize(), Size(40, 20));
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(widget->getContentSize(), Size(40, 20));
    widget->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(widget->getContentSize(), Size(7, 9));
}

TEST_F(WidgetTest, FlippedXAtScaleTwoStoresTheNegatedScale) {
    Widget* widget = Widget::create();
    widget->setScale(2);
    widget->setFlippedX(true);
    // The qualified call reads the scale as Node stores it, where the sign carries the flip; the
    // widget's own getter hides the sign and gives 2.
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(widget->getScale(), 2.0f);
    widget->setFlippedX(false);
    EXPECT_FLOAT_EQ(widget->Node::getScaleX(), 2.0f);
    widget->setFlippedY(true);
    // Setting a scale on a widget that is already flipped keeps the flip: 3 is stored as -3.
    widget->setScaleY(3);
    EXPECT_FLOAT_EQ(widget->Node::getScaleY(), -3.0f);
    EXPECT_FLOAT_EQ(widget->getScaleY(), 3.0f);
}

// Switches the adapting off first, so that the given size is really applied.
Widget* sizedWidget(const Size& size) {
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(size);
    return widget;
}

TEST_F(WidgetTest, PercentSizeAndPositionFollowTheParentWidget) {
    Widget* parent = sizedWidget(Size(200, 100));
    scene()->addChild(parent);
    Widget* child = sizedWidget(Size(10, 10));
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setPositionType(Widget::PositionType::PERCENT);
    // Percentages are fractions of the parent's size. For the 200 x 100 parent they give a size of
    // 100 x 25 and the position (50, 50).
    child->setSizePercent(Vec2(0.5f, 0.25f));
    child->setPositionPercent(Vec2(0.25f, 0.5f));
    parent->addChild(child);
    EXPECT_EQ(child->getContentSize(), Size(100, 25));
    EXPECT_EQ(child->getPosition(), Vec2(50, 50));

    // The parent's new size alone must update the child, with no call on it: 0.5 of 400 and 0.25
    // of 40 give 200 x 10, and the position becomes (100, 20).
    parent->setContentSize(Size(400, 40));
    EXPECT_EQ(child->getContentSize(), Size(200, 10));
    EXPECT_EQ(child->getPosition(), Vec2(100, 20));
}

// The axes are worked out separately: half of 0 is 0 wide, while half of 100 is still 50 high.
TEST_F(WidgetTest, PercentSizeUnderAZeroWidthParentIsZeroWide) {
    Widget* parent = sizedWidget(Size(0, 100));
    scene()->addChild(parent);
    Widget* child = sizedWidget(Size(10, 10));
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.5f));
    parent->addChild(child);
    EXPECT_EQ(child->getContentSize(), Size(0, 50));
}

// The percentages of an absolute widget are its values divided by the parent's size, so a zero
// parent would mean dividing by zero; they become 0 instead, and the absolute size and position
// stay as set.
TEST_F(WidgetTest, AbsoluteWidgetUnderAZeroSizeParentGetsZeroPercentages) {
    Widget* parent = sizedWidget(Size::ZERO);
    scene()->addChild(parent);
    Widget* child = sizedWidget(Size(10, 10));
    child->setPosition(Vec2(30, 40));
    parent->addChild(child);
    EXPECT_EQ(child->getSizePercent(), Vec2::ZERO);
    EXPECT_EQ(child->getPositionPercent(), Vec2::ZERO);
    EXPECT_EQ(child->getContentSize(), Size(10, 10));
    EXPECT_EQ(child->getPosition(), Vec2(30, 40));
}

// The edges are measured from the anchor: left is 100 - 0.5 * 40 = 80 and right 80 + 40 = 120;
// bottom is 50 - 0.5 * 20 = 40 and top 60.
TEST_F(WidgetTest, BoundariesFollowAnchorAndSize) {
    Widget* widget = sizedWidget(Size(40, 20));
    widget->setPosition(Vec2(100, 50));  // anchor (0.5, 0.5)
    EXPECT_FLOAT_EQ(widget->getLeftBoundary(), 80);
    EXPECT_FLOAT_EQ(widget->getRightBoundary(), 120);
    EXPECT_FLOAT_EQ(widget->getBottomBoundary(), 40);
    EXPECT_FLOAT_EQ(widget->getTopBoundary(), 60);
}

// --- Layout parameters and cloning ---------------------------------------------------------------

TEST_F(WidgetTest, LayoutParametersAreKeptPerTypeAndTheLastSetIsCurrent) {
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    // Null has to be accepted even when no parameter was ever set.
    widget->setLayoutParameter(nullptr);
    auto* linear = ui::LinearLayoutParameter::create();
    auto* relative = ui::RelativeLayoutParameter::create();
    widget->setLayoutParameter(linear);
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    // Sets again a parameter the widget has already been given; it must become the current one
    // once more in place of the relative one.
    widget->setLayoutParameter(linear);
    EXPECT_EQ(widget->getLayoutParameter(), linear);
}

TEST_F(WidgetTest, ACloneCopiesPropertiesCallbacksParametersAndWidgetChildren) {
    Widget* model = target(scene());
    model->setTag(7);
    model->setFlippedX(true);
    model->setScaleX(3);
    model->setFocusEnabled(false);
    auto* parameter = ui::LinearLayoutParameter::create();
    parameter->setGravity(ui::LinearLayoutParameter::LinearGravity::BOTTOM);
    parameter->setMargin(ui::Margin(1, 2, 3, 4));
    model->setLayoutParameter(parameter);
    model->addChild(sizedWidget(Size(5, 5)));
    // Only children that are widgets are copied, so this plain node is left out and the copy ends
    // up with one child.
    model->addChild(Node::create());

    Widget* copy = model->clone();
    EXPECT_EQ(copy->getName(), "target");
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getContentSize(), Size(100, 100));
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_FLOAT_EQ(copy->getScaleX(), 3.0f);
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_FALSE(copy->isFocusEnabled());
    ASSERT_EQ(copy->getChildrenCount(), 1);
    EXPECT_EQ(copy->getChildren().at(0)->getContentSize(), Size(5, 5));
    auto* copied = dynamic_cast<ui::LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copied, nullptr);
    // The copy gets a parameter object of its own, so changing the model's later would not reach
    // it.
    EXPECT_NE(copied, parameter);
    EXPECT_EQ(copied->getGravity(), ui::LinearLayoutParameter::LinearGravity::BOTTOM);
    EXPECT_TRUE(copied->getMargin().equals(ui::Margin(1, 2, 3, 4)));

    // The copy answers touches with the model's callbacks; flipped at scale 3 it reaches leftwards.
    model->removeFromParent();
    scene()->addChild(copy);
    // From its corner at x = 100 the flipped copy extends 3 * 100 points to the left, over
    // -200..100, so x = 50 hits it; unflipped it would begin at 100 and the tap would miss.
    tap(50, 150);
    EXPECT_EQ(_clicks, 1);
}

}  // namespace
