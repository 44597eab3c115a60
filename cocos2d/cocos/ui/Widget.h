/*
 * Sets out a widget as fixed behaviour around virtual hooks that subclasses fill. init calls
 * initRenderer, look changes reach the onPressStateChanged hooks, each visit of a visible widget
 * calls adaptRenderers, and a touch ends in releaseUpEvent or cancelUpEvent. The size is held as
 * the one asked for and as a fraction of the parent, while getVirtualRendererSize supplies the
 * natural one. A static pointer shared by all widgets tracks focus. Instances come from create,
 * which runs init and hands back an autoreleased widget, or null when init fails.
 */
#pragma once

#include <functional>
#include <string>

#include "2d/ProtectedNode.h"
#include "base/Map.h"
#include "platform/PlatformMacros.h"
#include "ui/LayoutParameter.h"

NS_CC_BEGIN

class Camera;
class Event;
class EventListenerTouchOneByOne;
class GLProgramState;
class Touch;

namespace ui {

class LayoutComponent;

// The base of the engine's touch-driven UI elements. It claims a touch that lands on its content
// rectangle (seen through the camera, inside every clipping layout above it), follows the finger with
// its highlight, reports began, moved, ended and cancelled plus a click, and hands its events up to
// the enclosing widget, which may take them over. Size and position can be absolute or a percentage of
// the parent; with ignore size on, the widget takes its renderer's natural size.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    // The touch handlers pass BEGAN, MOVED and ENDED up to the parent widget; CANCELED goes to the
    // widget's own callback only.
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    // NONE is the value before init. The disabled look is not listed here; isBright tells it.
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;

    static Widget* create();

    // --- State and look ---
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    bool isHighlighted() const { return _highlight; }
    void setHighlighted(bool highlight);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    GLProgramState* getNormalGLProgramState() const;
    GLProgramState* getGrayGLProgramState() const;
    void updateChildrenDisplayedRGBA();

    // --- Touch ---
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // Holds one handler, so a second call replaces the first.
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventListener = callback; }
    virtual void addCCSEventListener(const ccWidgetEventCallback& callback) { _ccEventCallback = callback; }
    // The three positions are as Touch::getLocation gives them, not in the widget's own space. A
    // cancelled touch does not update the end position.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // --- Flipping ---
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    // --- Size and position ---
    virtual void setSize(const Size& size) { setContentSize(size); }
    virtual void setSizePercent(const Vec2& percent);
    const Size& getSize() const { return getContentSize(); }
    // The size asked for, which can differ from the content size while ignore size is on.
    const Size& getCustomSize() const { return _customSize; }
    virtual const Size& getLayoutSize() { return _contentSize; }
    const Vec2& getSizePercent();
    // Only records the type; the next updateSizeAndPosition, on entry or when the parent's size
    // changes, acts on it. setPositionType works the same way.
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    // While on, the widget stops its own upkeep of percentages: onEnter, setPosition,
    // setContentSize and onSizeChanged skip it, and setSizePercent goes to the layout component.
    void setUsingLayoutComponent(bool use) { _usingLayoutComponent = use; }
    bool isUsingLayoutComponent() const { return _usingLayoutComponent; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    Widget* getWidgetParent();

    // --- Hit testing and events ---
    virtual bool hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const;
    bool isClippingParentContainsPoint(const Vec2& pt);
    virtual bool onTouchBegan(Touch* touch, Event* unusedEvent);
    virtual void onTouchMoved(Touch* touch, Event* unusedEvent);
    virtual void onTouchEnded(Touch* touch, Event* unusedEvent);
    virtual void onTouchCancelled(Touch* touch, Event* unusedEvent);
    // Called on the parent, with the touched widget as sender. Override it to take part in a
    // child's touch, and call propagateTouchEvent to let the event go further up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // --- Layout parameters ---
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutComponent* getOrCreateLayoutComponent();

    // --- Renderers ---
    virtual Node* getVirtualRenderer() { return this; }
    // The size taken while ignore size is on. This version returns the content size, so any size
    // asked for stands; an override can return the size of the renderer it draws with.
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // --- Focus ---
    bool isFocused() const { return _focused; }
    void setFocused(bool focus);
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);

    // init points this at onFocusChange, which sets the focus flags, so a replacement takes over
    // that work. dispatchFocusEvent calls it on the gaining widget, then on the losing one,
    // passing the loser as the first argument both times.
    std::function<void(Widget*, Widget*)> onFocusChanged;
    // Lets a widget name its successor; when it is unset or answers null, the search goes on
    // through the layouts.
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // --- Cloning ---
    Widget* clone();
    void copyProperties(Widget* model);
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // --- Node ---
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;
    using Node::setPosition;
    // The using line keeps Node's other setPosition overloads visible, which this override would
    // otherwise hide.
    void setPosition(const Vec2& position) override;
    void setContentSize(const Size& contentSize) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    bool init() override;

protected:
    Widget();
    // Protected because widgets are reference counted: outside code releases them and cannot
    // delete them.
    ~Widget() override;

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    // May run again while the widget is already dim, since each highlight change on a dim widget
    // calls it.
    virtual void onPressStateChangedToDisabled() {}
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    void updateContentSizeWithTextureSize(const Size& size);
    virtual Widget* createCloneInstance();
    // Runs inside copyProperties once the common fields are set, but before the layout parameters
    // are cloned.
    virtual void copySpecialProperties(Widget* model) { CC_UNUSED_PARAM(model); }
    virtual void copyClonedWidgetChildren(Widget* model);
    void cleanupWidget();
    bool isAncestorsEnabled();
    bool isAncestorsVisible(Node* node);
    Widget* getAncensterWidget(Node* node);
    // The size of the parent widget, or of the parent node when the parent is not a widget.
    Size parentSize();

    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    // A fraction of the parent's size on each axis, so 0.5 means half.
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    // Not owned. Set when a touch hits, and lent to a parent widget only while it handles a
    // passed-up event.
    const Camera* _hittedByCamera = nullptr;
    // Held by a retain while touch is on, null otherwise.
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    // Keyed by layout type; _layoutParameterType picks the current entry.
    Map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventListener;
    ccWidgetEventCallback _ccEventCallback;

    // Not owned; the destructor of the widget it names sets it back to null.
    static Widget* _focusedWidget;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(Widget);
};

}  // namespace ui

NS_CC_END
