#include "2d/Menu.h"

#include <cstdio>
#include <new>

#include "2d/Camera.h"
#include "2d/MenuItem.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"

NS_CC_BEGIN

Menu* Menu::createWithArray(const Vector<MenuItem*>& arrayOfItems) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(arrayOfItems)) {
        menu->autorelease();
        return menu;
    }
    CC_SAFE_DELETE(menu);
    return nullptr;
}

bool Menu::init() {
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& arrayOfItems) {
    if (!Layer::init()) return false;
    _enabled = true;
    const Size winSize = _director->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(winSize.width / 2, winSize.height / 2);

    int z = 0;
    for (MenuItem* item : arrayOfItems) addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

std::string Menu::getDescription() const {
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "<Menu | Tag = %d>", _tag);
    return buffer;
}

void Menu::addChild(Node* child) {
    Node::addChild(child);
}

void Menu::addChild(Node* child, int zOrder) {
    Node::addChild(child, zOrder);
}

void Menu::addChild(Node* child, int zOrder, int tag) {
    Node::addChild(child, zOrder, tag);
}

void Menu::addChild(Node* child, int zOrder, const std::string& name) {
    Node::addChild(child, zOrder, name);
}

// Forgetting the selected item means the rest of the touch reaches nothing of it: the item may be gone
// before the finger moves or is lifted. Every other way of removing children comes through one of these
// two (removing by tag or name, an item's removeFromParent, removeAllChildren).
void Menu::removeChild(Node* child, bool cleanup) {
    if (child == _selectedItem) _selectedItem = nullptr;
    Node::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onEnter() {
    Node::onEnter();
}

void Menu::onExit() {
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Node::onExit();
}

bool Menu::ancestorsVisible() const {
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    return true;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    const Camera* camera = Camera::getVisitingCamera();
    if (_state != State::WAITING || !_visible || !camera || !_enabled || !ancestorsVisible()) return false;
    _selectedItem = getItemForTouch(touch, camera);
    if (!_selectedItem) return false;
    _state = State::TRACKING_TOUCH;
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    MenuItem* current = getItemForTouch(touch, _selectedWithCamera);
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    // The callback may remove the menu; it lives until this handler is done.
    retain();
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem->activate();
    }
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    retain();
    if (_selectedItem) _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
    const Vec2 location = touch->getLocation();
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size& size = item->getContentSize();
        // An item of no size takes no touch: skipping it before working out its transform keeps a tap
        // on a long list of such items (rows whose pictures answer touches themselves) cheap.
        if (size.width <= 0 || size.height <= 0) continue;
        if (Camera::isScreenPointInRect(location, camera, item->getWorldToNodeTransform(),
                                        Rect(0, 0, size.width, size.height), nullptr)) {
            return item;
        }
    }
    return nullptr;
}

NS_CC_END
