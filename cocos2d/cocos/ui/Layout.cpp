#include "ui/Layout.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/StencilStateManager.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "math/AffineTransform.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/LayoutManager.h"
#include "ui/Scale9Sprite.h"

NS_CC_BEGIN

namespace ui {

namespace {

// The part two rectangles share; an empty box (never a negative one) when they don't meet.
Rect overlapOf(const Rect& a, const Rect& b) {
    const float left = std::max(a.getMinX(), b.getMinX());
    const float bottom = std::max(a.getMinY(), b.getMinY());
    const float right = std::min(a.getMaxX(), b.getMaxX());
    const float top = std::min(a.getMaxY(), b.getMaxY());
    return Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

// A quarter turn leaves a few millionths of a point of noise in the corners, and the scissor box is cut
// to whole pixels by truncation: a right edge at 159.99999 would lose a row. Edges are rounded to a
// 1/256 point grid first, far finer than any pixel.
Rect snapped(const Rect& r) {
    const auto snap = [](float v) { return std::round(v * 256.0f) / 256.0f; };
    const float left = snap(r.getMinX()), bottom = snap(r.getMinY());
    return Rect(left, bottom, snap(r.getMaxX()) - left, snap(r.getMaxY()) - bottom);
}

const ObjectFactory::TInfo s_layoutType("Layout", &Layout::createInstance);

using Direction = Widget::FocusDirection;

}  // namespace

Layout::Layout() : _stencilStateManager(new StencilStateManager()) {}

Layout::~Layout() {
    CC_SAFE_RELEASE(_clippingStencil);
    delete _stencilStateManager;
}

Layout* Layout::create() {
    auto* layout = new Layout();
    if (layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Ref* Layout::createInstance() { return Layout::create(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

std::string Layout::getDescription() const { return "Layout"; }

void Layout::onEnter() {
    Widget::onEnter();
    if (_clippingStencil) _clippingStencil->onEnter();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil) _clippingStencil->onExit();
}

// ---------------------------------------------------------------------------------------------
// Children

void Layout::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }

void Layout::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getTag()); }

void Layout::addChild(Node* child, int localZOrder, int tag) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    switch (_layoutType) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter())) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter())) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Arranging

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    }
    _doLayoutDirty = true;
}

void Layout::requestDoLayout() { _doLayoutDirty = true; }

void Layout::forceDoLayout() {
    requestDoLayout();
    doLayout();
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
        case Type::VERTICAL:
            return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL:
            return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE:
            return RelativeLayoutManager::create();
        default:
            return nullptr;
    }
}

void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    _doLayoutDirty = false;
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    setStencilClippingSize(_contentSize);
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
        _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    }
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

// ---------------------------------------------------------------------------------------------
// Visiting and clipping

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
    } else if (_clippingType == ClippingType::STENCIL) {
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    } else {
        scissorClippingVisit(renderer, parentTransform, parentFlags);
    }
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    StencilStateManager* manager = _stencilStateManager;
    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [manager]() { manager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmdStencil);
    _clippingStencil->visit(renderer, _modelViewTransform, flags);
    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager]() { manager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    sortAllProtectedChildren();
    ssize_t i = 0;
    ssize_t j = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; j < _protectedChildren.size(); ++j) _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [manager]() { manager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmdStencil);
    renderer->popGroup();
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The layout's own move, scale or rotation moves its clip as much as its parent's does.
    if ((parentFlags & FLAGS_DIRTY_MASK) || _transformUpdated || _contentSizeDirty || _normalizedPositionDirty) {
        _clippingRectDirty = true;
    }
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) glEnable(GL_SCISSOR_TEST);
    const Rect& clippingRect = getClippingRect();
    _clippingOldRect = view->getScissorRect();
    if (!clippingRect.equals(_clippingOldRect)) {
        view->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                 clippingRect.size.height);
    }
}

void Layout::onAfterVisitScissor() {
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect)) {
            Director::getInstance()->getOpenGLView()->setScissorInPoints(
                _clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                _clippingOldRect.size.height);
        }
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    if (_clippingType != ClippingType::STENCIL) return;
    if (enabled) {
        _clippingStencil = DrawNode::create();
        _clippingStencil->retain();
        _clippingStencil->setCameraMask(getCameraMask());
        setStencilClippingSize(_contentSize);
        if (_running) _clippingStencil->onEnter();
    } else {
        if (_running) _clippingStencil->onExit();
        CC_SAFE_RELEASE_NULL(_clippingStencil);
    }
}

void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    const bool enabled = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize(const Size& /*size*/) {
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) return;
    const Vec2 rect[4] = {Vec2::ZERO, Vec2(_contentSize.width, 0), Vec2(_contentSize.width, _contentSize.height),
                          Vec2(0, _contentSize.height)};
    const Color4F green(0, 1, 0, 1);
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(rect, 4, green, 0, green);
}

const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty) return _clippingRect;
    _clippingParent = nullptr;
    for (Node* parent = getParent(); parent; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (!layout) break;
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }
    // The scissor box is axis-aligned in world space: the smallest one holding the four corners of the
    // content rectangle is right whatever the anchor, rotation or mirroring above.
    const Rect local(0, 0, _contentSize.width, _contentSize.height);
    const Rect world = snapped(RectApplyTransform(local, getNodeToWorldTransform()));
    _clippingRect = _clippingParent ? overlapOf(world, _clippingParent->getClippingRect()) : world;
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren) {
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil) _clippingStencil->setCameraMask(mask, applyChildren);
}

// ---------------------------------------------------------------------------------------------
// Background colour

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (_colorType == type) return;
    const bool dropColor = _colorType != BackGroundColorType::GRADIENT;
    const bool dropGradient = _colorType != BackGroundColorType::SOLID;
    if (dropColor && _colorRender) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if (dropGradient && _gradientRender) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
    _colorType = type;
    if (type == BackGroundColorType::SOLID) {
        _colorRender = LayerColor::create();
        _colorRender->setContentSize(_contentSize);
        _colorRender->setOpacity(_cOpacity);
        _colorRender->setColor(_cColor);
        addProtectedChild(_colorRender, -2, -1);
    } else if (type == BackGroundColorType::GRADIENT) {
        _gradientRender = LayerGradient::create();
        _gradientRender->setContentSize(_contentSize);
        _gradientRender->setOpacity(_cOpacity);
        _gradientRender->setStartColor(_gStartColor);
        _gradientRender->setEndColor(_gEndColor);
        _gradientRender->setVector(_alongVector);
        addProtectedChild(_gradientRender, -2, -1);
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    _cColor = color;
    if (_colorRender) _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (!_gradientRender) return;
    _gradientRender->setStartColor(startColor);
    _gradientRender->setEndColor(endColor);
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _cOpacity = opacity;
    if (_colorType == BackGroundColorType::SOLID && _colorRender) _colorRender->setOpacity(opacity);
    if (_colorType == BackGroundColorType::GRADIENT && _gradientRender) _gradientRender->setOpacity(opacity);
}

// ---------------------------------------------------------------------------------------------
// Background image

void Layout::addBackGroundImage() {
    _backGroundImage = Scale9Sprite::create();
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backGroundImage, -1, -1);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

void Layout::loadBackGroundImage() {
    if (_bgImageTexType == TextureResType::LOCAL) {
        _backGroundImage->initWithFile(_backGroundImageFileName);
    } else {
        _backGroundImage->initWithSpriteFrameName(_backGroundImageFileName);
    }
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) return;
    if (!_backGroundImage) {
        addBackGroundImage();
        _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                    : Scale9Sprite::RenderingType::SIMPLE);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    loadBackGroundImage();
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    updateBackGroundImageRGBA();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (_backGroundScale9Enabled == enabled) return;
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    _backGroundImage->setPreferredSize(enabled ? _contentSize : _backGroundImageTextureSize);
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) _backGroundImage->setCapInsets(capInsets);
}

void Layout::updateBackGroundImageRGBA() {
    if (!_backGroundImage) return;
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

// ---------------------------------------------------------------------------------------------
// Focus navigation

Size Layout::getLayoutAccumulatedSize() const {
    Size size;
    int widgetCount = 0;
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            size = size + layout->getLayoutAccumulatedSize();
            continue;
        }
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) continue;
        ++widgetCount;
        // Children of an absolute layout carry no parameter: they have no margin to add.
        const LayoutParameter* parameter = widget->getLayoutParameter();
        const Margin margin = parameter ? parameter->getMargin() : Margin::ZERO;
        size = size + widget->getContentSize() +
               Size(margin.right + margin.left, margin.top + margin.bottom) * 0.5f;
    }
    // Without plain widgets there is nothing shared to take off (and no count to divide by).
    if (widgetCount == 0) return size;
    const float shared = static_cast<float>(widgetCount - 1) / widgetCount;
    if (_layoutType == Type::VERTICAL) size = size - Size(size.width * shared, 0);
    if (_layoutType == Type::HORIZONTAL) size = size - Size(0, size.height * shared);
    return size;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (_isFocusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(getParent());
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* widget = passFocusToChild(direction, current);
            if (!widget) return nullptr;
            if (dynamic_cast<Layout*>(widget) && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return widget;
        }
        if (!parent) return this;
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }
    if (!current || (!current->isFocused() && !dynamic_cast<Layout*>(current))) return current;

    const bool horizontal = _layoutType == Type::HORIZONTAL;
    const bool vertical = _layoutType == Type::VERTICAL;
    if (!horizontal && !vertical) return current;
    const Direction previous = horizontal ? Direction::LEFT : Direction::UP;
    const Direction next = horizontal ? Direction::RIGHT : Direction::DOWN;
    if (direction == previous) return getPreviousFocusedWidget(direction, current);
    if (direction == next) return getNextFocusedWidget(direction, current);
    return edgeFocus(current, direction);
}

// Leaving the row or column across its length: on to the enclosing containers when this one is not
// at the edge in that direction, or when an ancestor loops there.
Widget* Layout::edgeFocus(Widget* current, FocusDirection direction) {
    if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction)) {
        return current;
    }
    return Widget::findNextFocusedWidget(direction, this);
}

bool Layout::checkFocusEnabledChild() const {
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) return true;
    }
    return false;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!checkFocusEnabledChild()) return this;
    Widget* previousWidget = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, previousWidget);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previousWidget) : 0;
    Widget* widget = getChildWidgetByIndex(index);
    if (auto* layout = dynamic_cast<Layout*>(widget)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    if (widget) dispatchFocusEvent(current, widget);
    return widget;
}

Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) return;
    auto nearest = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
    auto farthest = [this](FocusDirection d, Widget* base) { return findFarthestChildWidgetIndex(d, base); };
    Widget* first = findFirstNonLayoutWidget();
    // Only nested layouts inside: no widget to compare sides with, so the nearest child is taken.
    if (!first) {
        onPassFocusToChild = nearest;
        return;
    }
    const Vec2 base = getWorldCenterPoint(baseWidget);
    const Vec2 firstCenter = getWorldCenterPoint(first);
    bool useNearest = true;
    switch (direction) {
        case Direction::LEFT:
            useNearest = base.x > firstCenter.x;
            break;
        case Direction::RIGHT:
            useNearest = !(base.x > firstCenter.x);
            break;
        case Direction::UP:
            useNearest = base.y < firstCenter.y;
            break;
        case Direction::DOWN:
            useNearest = base.y > firstCenter.y;
            break;
    }
    if (useNearest) {
        onPassFocusToChild = nearest;
    } else {
        onPassFocusToChild = farthest;
    }
}

int Layout::findFirstFocusEnabledWidgetIndex() {
    for (ssize_t index = 0; index < _children.size(); ++index) {
        auto* widget = dynamic_cast<Widget*>(_children.at(index));
        if (widget && widget->isFocusEnabled()) return static_cast<int>(index);
    }
    return 0;
}

namespace {

bool isKnownDirection(Direction direction) {
    const int value = static_cast<int>(direction);
    return value >= 0 && value <= 3;
}

}  // namespace

int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (!isKnownDirection(direction)) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float distance = FLT_MAX;
    int found = 0;
    for (ssize_t index = 0; index < _children.size(); ++index) {
        auto* widget = dynamic_cast<Widget*>(_children.at(index));
        if (!widget || !widget->isFocusEnabled()) continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        const float length =
            layout ? layout->calculateNearestDistance(baseWidget) : (getWorldCenterPoint(widget) - base).length();
        if (length < distance) {
            found = static_cast<int>(index);
            distance = length;
        }
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (!isKnownDirection(direction)) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float distance = -FLT_MAX;
    int found = 0;
    for (ssize_t index = 0; index < _children.size(); ++index) {
        auto* widget = dynamic_cast<Widget*>(_children.at(index));
        if (!widget || !widget->isFocusEnabled()) continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        const float length =
            layout ? layout->calculateFarthestDistance(baseWidget) : (getWorldCenterPoint(widget) - base).length();
        if (length > distance) {
            found = static_cast<int>(index);
            distance = length;
        }
    }
    return found;
}

float Layout::calculateNearestDistance(Widget* baseWidget) {
    float distance = FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children) {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            length = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            length = static_cast<float>(static_cast<int>((getWorldCenterPoint(widget) - base).length()));
        } else {
            continue;
        }
        if (length < distance) distance = length;
    }
    return distance;
}

float Layout::calculateFarthestDistance(Widget* baseWidget) {
    float distance = -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children) {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            length = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            length = static_cast<float>(static_cast<int>((getWorldCenterPoint(widget) - base).length()));
        } else {
            continue;
        }
        if (length > distance) distance = length;
    }
    return distance;
}

Widget* Layout::getChildWidgetByIndex(ssize_t index) const {
    const ssize_t size = _children.size();
    if (index < 0) index = 0;
    for (ssize_t i = index; i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    for (ssize_t i = 0; i < index && i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    return nullptr;
}

Widget* Layout::enterFocusedChild(Widget* child, Widget* current, FocusDirection direction) {
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    const ssize_t index = _children.getIndex(current) + 1;
    if (index < _children.size()) {
        Widget* next = getChildWidgetByIndex(index);
        if (!next) return current;
        if (next->isFocusEnabled()) return enterFocusedChild(next, current, direction);
        return getNextFocusedWidget(direction, next);
    }
    if (_loopFocus) {
        if (!checkFocusEnabledChild()) return dynamic_cast<Layout*>(current) ? current : _focusedWidget;
        Widget* first = getChildWidgetByIndex(0);
        if (first->isFocusEnabled()) return enterFocusedChild(first, current, direction);
        return getNextFocusedWidget(direction, first);
    }
    if (isLastWidgetInContainer(current, direction)) {
        if (isWidgetAncestorSupportLoopFocus(this, direction)) return Widget::findNextFocusedWidget(direction, this);
        return dynamic_cast<Layout*>(current) ? current : _focusedWidget;
    }
    return Widget::findNextFocusedWidget(direction, this);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    const ssize_t index = _children.getIndex(current);
    if (index >= 1) {
        Widget* previous = getChildWidgetByIndex(index - 1);
        if (!previous) return current;
        if (previous->isFocusEnabled()) return enterFocusedChild(previous, current, direction);
        return getPreviousFocusedWidget(direction, previous);
    }
    if (_loopFocus) {
        if (!checkFocusEnabledChild()) return dynamic_cast<Layout*>(current) ? current : _focusedWidget;
        Widget* last = getChildWidgetByIndex(_children.size() - 1);
        if (last->isFocusEnabled()) return enterFocusedChild(last, current, direction);
        return getPreviousFocusedWidget(direction, last);
    }
    if (isLastWidgetInContainer(current, direction)) {
        if (isWidgetAncestorSupportLoopFocus(this, direction)) return Widget::findNextFocusedWidget(direction, this);
        return dynamic_cast<Layout*>(current) ? current : _focusedWidget;
    }
    return Widget::findNextFocusedWidget(direction, this);
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) return true;
    const Vector<Node*>& children = parent->getChildren();
    const ssize_t index = children.getIndex(widget);
    const bool first = index == 0;
    const bool last = index == children.size() - 1;
    if (parent->getLayoutType() == Type::HORIZONTAL) {
        if (direction == Direction::LEFT) return first && isLastWidgetInContainer(parent, direction);
        if (direction == Direction::RIGHT) return last && isLastWidgetInContainer(parent, direction);
        return isLastWidgetInContainer(parent, direction);
    }
    if (parent->getLayoutType() == Type::VERTICAL) {
        if (direction == Direction::UP) return first && isLastWidgetInContainer(parent, direction);
        if (direction == Direction::DOWN) return last && isLastWidgetInContainer(parent, direction);
        return isLastWidgetInContainer(parent, direction);
    }
    return false;
}

bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const {
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (!parent) return false;
    if (!parent->isLoopFocus()) return isWidgetAncestorSupportLoopFocus(parent, direction);
    const bool across = direction == Direction::LEFT || direction == Direction::RIGHT;
    if (parent->getLayoutType() == Type::HORIZONTAL) {
        return across ? true : isWidgetAncestorSupportLoopFocus(parent, direction);
    }
    if (parent->getLayoutType() == Type::VERTICAL) {
        return across ? isWidgetAncestorSupportLoopFocus(parent, direction) : true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copyClonedWidgetChildren(Widget* model) { Widget::copyClonedWidgetChildren(model); }

void Layout::copySpecialProperties(Widget* widget) {
    auto* layout = dynamic_cast<Layout*>(widget);
    if (!layout) return;
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_cColor);
    setBackGroundColor(layout->_gStartColor, layout->_gEndColor);
    setBackGroundColorOpacity(layout->_cOpacity);
    _alongVector = layout->_alongVector;
    if (_gradientRender) _gradientRender->setVector(_alongVector);
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
}

}  // namespace ui

NS_CC_END
