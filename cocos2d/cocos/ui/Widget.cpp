/*
 * Turns listener callbacks into widget events and keeps sizes, positions and focus consistent.
 * setTouchEnabled installs a listener whose onTouchBegan hit-tests the touch and stores the
 * camera; the move and end handlers tell the parent widget first, then raise the widget's own
 * callback. The highlight flag ties them together, as its value at the end decides between a click
 * and a cancel. Size changes flow down the tree through onSizeChanged and updateSizeAndPosition,
 * which treat either the absolute value or the fraction as the source and derive the other. init
 * has to run before use, since it sets the renderer, look, anchor and focus callback.
 */
#include "ui/Widget.h"

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefHold.h"
#include "base/Touch.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

NS_CC_BEGIN

namespace ui {

Widget* Widget::_focusedWidget = nullptr;

namespace {

// Works each axis alone, and an axis with no length gives 0 instead of a division by zero: (50,
// 30) in 200x0 gives (0.25, 0).
Vec2 fractionOf(const Vec2& value, const Size& whole) {
    return Vec2(whole.width > 0 ? value.x / whole.width : 0.0f, whole.height > 0 ? value.y / whole.height : 0.0f);
}

}  // namespace

Widget::Widget() = default;

Widget::~Widget() { cleanupWidget(); }

// Runs from this class's destructor, while the Node base and its _eventDispatcher still exist. The
// listener's lambdas capture a plain this, so it has to leave the dispatcher before the widget
// goes; the release pairs with the retain in setTouchEnabled.
void Widget::cleanupWidget() {
    if (_touchListener) {
        _eventDispatcher->removeEventListener(_touchListener);
        CC_SAFE_RELEASE_NULL(_touchListener);
    }
    if (_focusedWidget == this) _focusedWidget = nullptr;
}

Widget* Widget::create() {
    auto* widget = new Widget();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    // The renderer is made before setBright, which calls the press-state hook that an override may
    // use to restyle it.
    initRenderer();
    setBright(true);
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const { return "Widget"; }

void Widget::onEnter() {
    // Sizes settle before the base class enters the children, so a child that works out a
    // percentage finds its parent's size already updated. A widget using a layout component skips
    // this.
    if (!_usingLayoutComponent) updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---------------------------------------------------------------------------------------------
// State and look

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    // The disabled look has no BrightStyle of its own: going dim leaves _brightStyle as it was,
    // and going bright again resets it to NORMAL.
    _bright = bright;
    if (_bright) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlight) {
    if (highlight == _highlight) return;
    // Recorded even when the widget is not bright, because onTouchEnded reads _highlight to tell a
    // click from a cancel.
    _highlight = highlight;
    if (!_bright) {
        onPressStateChangedToDisabled();
        return;
    }
    const BrightStyle style = highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL;
    if (style == _brightStyle) return;
    _brightStyle = style;
    if (style == BrightStyle::HIGHLIGHT) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

GLProgramState* Widget::getNormalGLProgramState() const {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

GLProgramState* Widget::getGrayGLProgramState() const {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
}

void Widget::updateChildrenDisplayedRGBA() {
    setColor(getColor());
    setOpacity(getOpacity());
}

// ---------------------------------------------------------------------------------------------
// Touch

void Widget::setTouchEnabled(bool enabled) {
    // Without this check a second enable would overwrite the pointer to a listener that is still
    // retained and registered.
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->retain();
        // Each enable makes a new listener that swallows touches, so a setSwallowTouches(false)
        // made earlier has to be repeated. With touch off there is no listener to hold that
        // setting.
        _touchListener->setSwallowTouches(true);
        // Each handler holds the widget for its whole run: a callback it raises, or one of a parent it
        // passes the touch to, may remove the widget while the handler still has work to do.
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) {
            RefHold alive(this);
            return onTouchBegan(t, e);
        };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) {
            RefHold alive(this);
            onTouchMoved(t, e);
        };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) {
            RefHold alive(this);
            onTouchEnded(t, e);
        };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) {
            RefHold alive(this);
            onTouchCancelled(t, e);
        };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        _eventDispatcher->removeEventListener(_touchListener);
        CC_SAFE_RELEASE_NULL(_touchListener);
    }
}

void Widget::setSwallowTouches(bool swallow) {
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _touchListener && _touchListener->isSwallowTouches(); }

// The rectangle is in the widget's own space, from (0, 0) to the content size, so position, scale
// and rotation come in through the world-to-node transform.
bool Widget::hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const {
    const Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return Camera::isScreenPointInRect(pt, camera, getWorldToNodeTransform(), rect, p);
}

// True when no clipping layout lies above. Otherwise it tests the nearest one, then asks that
// layout the same question about its own ancestors, so the point has to lie inside each clipping
// layout up to the root.
bool Widget::isClippingParentContainsPoint(const Vec2& pt) {
    _affectByClipping = false;
    Layout* clippingParent = nullptr;
    for (Node* parent = getParent(); parent; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout && layout->isClippingEnabled()) {
            _affectByClipping = true;
            clippingParent = layout;
            break;
        }
    }
    if (!_affectByClipping) return true;
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera) camera = _hittedByCamera;
    if (!clippingParent->hitTest(pt, camera, nullptr)) return false;
    return clippingParent->isClippingParentContainsPoint(pt);
}

// Skips plain nodes on the way up, unlike getWidgetParent, which looks at the direct parent only.
// A null node gives null.
Widget* Widget::getAncensterWidget(Node* node) {
    for (Node* parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) return widget;
    }
    return nullptr;
}

bool Widget::isAncestorsEnabled() {
    for (Widget* ancestor = getAncensterWidget(this); ancestor; ancestor = getAncensterWidget(ancestor)) {
        if (!ancestor->isEnabled()) return false;
    }
    return true;
}

// Checks plain nodes as well as widgets, since hiding any node hides what is below it. The node
// itself is not checked here; onTouchBegan does that.
bool Widget::isAncestorsVisible(Node* node) {
    for (Node* parent = node->getParent(); parent; parent = parent->getParent()) {
        if (!parent->isVisible()) return false;
    }
    return true;
}

// Returning false declines the touch, and the one-by-one listener then sends no moved, ended or
// cancelled for it.
bool Widget::onTouchBegan(Touch* touch, Event* /*unusedEvent*/) {
    _hitted = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this)) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            // Kept for the rest of the touch: onTouchMoved tests the finger through the camera
            // that saw the first hit.
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted) return false;
    setHighlighted(true);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*unusedEvent*/) {
    _touchMovePosition = touch->getLocation();
    // Sliding off the widget drops the highlight and sliding back restores it; onTouchEnded goes
    // by the value left here.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* /*unusedEvent*/) {
    _touchEndPosition = touch->getLocation();
    // The parent goes first so that an override of interceptTouchEvent can clear the sender's
    // highlight and turn the click into a cancel. The end point itself is not hit-tested.
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*unusedEvent*/) {
    setHighlighted(false);
    cancelUpEvent();
}

// Each event calls copies of the handlers: a handler that sets another one in its place would otherwise
// destroy the code it is running. The new handler hears the next touch.
void Widget::pushDownEvent() {
    RefHold alive(this);
    if (ccWidgetTouchCallback callback = _touchEventCallback) callback(this, TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    RefHold alive(this);
    if (ccWidgetTouchCallback callback = _touchEventCallback) callback(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    RefHold alive(this);
    // Focus moves before the handlers are copied and called, so a handler set during the focus
    // change already hears this touch.
    if (_focusEnabled && _focusedWidget != this) dispatchFocusEvent(_focusedWidget, this);
    const ccWidgetTouchCallback touched = _touchEventCallback;
    const ccWidgetClickCallback clicked = _clickEventListener;
    if (touched) touched(this, TouchEventType::ENDED);
    if (clicked) clicked(this);
}

void Widget::cancelUpEvent() {
    RefHold alive(this);
    if (ccWidgetTouchCallback callback = _touchEventCallback) callback(this, TouchEventType::CANCELED);
}

// Reaches the direct parent only, and only if it is a widget, so a plain node in between ends the
// chain.
void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    Widget* parent = getWidgetParent();
    if (!parent) return;
    RefHold alive(parent);
    // The parent borrows the camera for this call so that its hit tests use the same view, then
    // gives it up. The hold above keeps the parent valid for that last write.
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hittedByCamera = nullptr;
}

// The default passes the event on with the original sender, carrying it up an unbroken run of
// widget parents. An override that does not call propagateTouchEvent stops it there.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    propagateTouchEvent(event, sender, touch);
}

// ---------------------------------------------------------------------------------------------
// Size and position

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

Size Widget::parentSize() {
    if (Widget* parent = getWidgetParent()) return parent->getContentSize();
    return _parent ? _parent->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& contentSize) {
    // An equal size returns before anything is stored, _customSize included, which is one reason
    // why setSizePercent and updateSizeAndPosition write _customSize themselves afterwards.
    if (_contentSize.equals(contentSize)) return;
    // The requested size goes in first because the base getVirtualRendererSize returns
    // _contentSize itself. With an 80x40 renderer and ignore size on, asking for 100x50 leaves
    // 80x40 as the content size and 100x50 in _customSize.
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    if (_ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
    if (!_usingLayoutComponent && _running) {
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentSize());
    }
    onSizeChanged();
}

// percent is a fraction: (0.5, 0.25) in a 400x200 parent asks for 200x50. Before the widget runs,
// the fraction is only stored, and onEnter applies it when the size type is PERCENT.
void Widget::setSizePercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    if (_running) {
        const Size parent = parentSize();
        size = Size(parent.width * percent.x, parent.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // With ignore size on, setContentSize may just have stored the renderer's size here, so the
    // wanted size is written last.
    _customSize = size;
}

const Vec2& Widget::getSizePercent() { return _sizePercent; }

void Widget::setSizeType(SizeType type) { _sizeType = type; }

void Widget::setPositionType(PositionType type) { _positionType = type; }

// Before the widget runs, this only stores the fraction, which takes effect on entry when the
// position type is PERCENT. A running widget moves at once, but only under a widget parent.
void Widget::setPositionPercent(const Vec2& percent) {
    _positionPercent = percent;
    if (!_running) return;
    if (Widget* parent = getWidgetParent()) {
        const Size size = parent->getContentSize();
        setPosition(Vec2(size.width * percent.x, size.height * percent.y));
    }
}

const Vec2& Widget::getPositionPercent() { return _positionPercent; }

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (_ignoreSize == ignore) return;
    // The flag changes before setContentSize, which reads it. Turning it off brings back
    // _customSize: 80x40 content with a custom size of 100x50 becomes 100x50.
    _ignoreSize = ignore;
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    setContentSize(_ignoreSize ? size : _customSize);
}

void Widget::updateSizeAndPosition() {
    updateSizeAndPosition(_parent ? _parent->getContentSize() : Size::ZERO);
}

// Called on entry and again by the parent's onSizeChanged. For ABSOLUTE the size or position is
// the source and its fraction is derived; for PERCENT it is the other way round. An absolute
// position of (50, 20) in a 200x100 parent stores (0.25, 0.2), and a PERCENT position with those
// fractions lands at (50, 20).
void Widget::updateSizeAndPosition(const Size& parentSize) {
    if (_sizeType == SizeType::ABSOLUTE) {
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentSize);
    } else {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        _customSize = size;
    }

    Vec2 position = _position;
    if (_positionType == PositionType::ABSOLUTE) {
        // One empty side zeroes both fractions here, where fractionOf zeroes only the empty axis.
        if (parentSize.width <= 0 || parentSize.height <= 0) {
            _positionPercent = Vec2::ZERO;
        } else {
            _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
        }
    } else {
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position) {
    // Keeps the fraction in step with a direct move. Before the widget runs there is no need, as
    // updateSizeAndPosition derives it on entry.
    if (!_usingLayoutComponent && _running) {
        if (Widget* parent = getWidgetParent()) {
            const Size size = parent->getContentSize();
            _positionPercent = (size.width <= 0 || size.height <= 0)
                                   ? Vec2::ZERO
                                   : Vec2(position.x / size.width, position.y / size.height);
        }
    }
    ProtectedNode::setPosition(position);
}

// A child's setContentSize comes back here for its own children, so a change runs down the tree
// and stops where a child's size stays the same.
void Widget::onSizeChanged() {
    if (_usingLayoutComponent) return;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition(_contentSize);
    }
}

// The four edges are in the parent's space and ignore scale: position 100, anchor 0.5 and width 40
// give left 80 and right 120.
float Widget::getLeftBoundary() const { return _position.x - _anchorPoint.x * _contentSize.width; }
float Widget::getBottomBoundary() const { return _position.y - _anchorPoint.y * _contentSize.height; }
float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }
float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

// ---------------------------------------------------------------------------------------------
// Flipping and scale: the node holds the negated scale while flipped.

void Widget::setFlippedX(bool flippedX) {
    // Read under the old flag and written back under the new one. With scale 2, turning the flip
    // on stores -2 in the node while getScaleX still returns 2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }
float Widget::getScaleX() const { return _flippedX ? -_scaleX : _scaleX; }
void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }
float Widget::getScaleY() const { return _flippedY ? -_scaleY : _scaleY; }

void Widget::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Widget::getScale() const { return getScaleX(); }

// ---------------------------------------------------------------------------------------------
// Layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (!parameter) return;
    // One parameter is kept per layout type, and the one set last becomes the one
    // getLayoutParameter looks up.
    _layoutParameterDictionary.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const {
    return _layoutParameterDictionary.at(static_cast<int>(_layoutParameterType));
}

LayoutComponent* Widget::getOrCreateLayoutComponent() {
    if (auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::kComponentName))) {
        return component;
    }
    LayoutComponent* component = LayoutComponent::create();
    addComponent(component);
    return component;
}

// ---------------------------------------------------------------------------------------------
// Focus

void Widget::setFocused(bool focus) {
    _focused = focus;
    // Losing focus leaves _focusedWidget alone, so it can name a widget whose _focused is already
    // false.
    if (focus) _focusedWidget = this;
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus) widgetLostFocus->setFocused(false);
    if (widgetGetFocus) widgetGetFocus->setFocused(true);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
    // A stated loser that does not hold the focus is swapped for _focusedWidget; a null loser
    // stays null. If loser and gainer then match, nothing is sent.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused()) widgetLoseFocus = _focusedWidget;
    if (widgetGetFocus == widgetLoseFocus) return;
    if (widgetGetFocus && widgetGetFocus->onFocusChanged) widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged) widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    // The event lives on the stack for this one dispatch, so a listener must not keep a pointer to
    // it.
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// Tries in turn the widget's own callback, the enclosing layout, and current itself if it is a
// layout. When none of these applies, current comes back and the focus stays where it is.
Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // The callback runs once for the test and again for the result, so it has to give the same
    // answer both times.
    if (onNextFocusedWidget && onNextFocusedWidget(direction)) {
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    if (!_focused && !currentLayout) return current;
    if (auto* parent = dynamic_cast<Layout*>(getParent())) return parent->findNextFocusedWidget(direction, current);
    if (currentLayout) return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* Widget::createCloneInstance() { return Widget::create(); }

Widget* Widget::clone() {
    Widget* copy = createCloneInstance();
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        // Children that are not widgets are left out of the copy.
        if (!widget) continue;
        Widget* copy = widget->createCloneInstance();
        copy->copyProperties(widget);
        copy->copyClonedWidgetChildren(widget);
        addChild(copy);
    }
}

void Widget::copyProperties(Widget* model) {
    // setEnabled also sets the look, so setBright has to follow it; otherwise a model that is
    // enabled but dim would come out bright.
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    // Follows setContentSize, which overwrites _customSize with the content size. A model showing
    // 80x40 but asked for 100x50 keeps both values in the copy this way.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    // Handlers are copied with whatever they captured, but the sender they receive is the copy.
    _touchEventCallback = model->_touchEventCallback;
    _clickEventListener = model->_clickEventListener;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    copySpecialProperties(model);
    // Cloned, not shared, so changing the copy's layout parameter leaves the model's alone.
    for (const auto& entry : model->_layoutParameterDictionary) setLayoutParameter(entry.second->clone());
}

}  // namespace ui

NS_CC_END
