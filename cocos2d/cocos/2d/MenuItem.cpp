#include "2d/MenuItem.h"

#include <cstdio>
#include <new>

NS_CC_BEGIN

MenuItem* MenuItem::create() {
    return create(Callback());
}

MenuItem* MenuItem::create(const Callback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    if (!item) return nullptr;
    item->initItem(callback);
    item->autorelease();
    return item;
}

void MenuItem::initItem(const Callback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
}

std::string MenuItem::getDescription() const {
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "<MenuItem | tag = %d>", _tag);
    return buffer;
}

// The callback may remove this item from its menu, or empty and rebuild the menu: the item (and with it
// the callback being run) lives until the callback returns.
// The callback runs from a copy: one that sets another callback in its place would otherwise destroy
// the code it is running. The new callback answers the next tap.
void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    retain();
    const Callback callback = _callback;
    callback(this);
    release();
}

void MenuItem::selected() {
    _selected = true;
}

void MenuItem::unselected() {
    _selected = false;
}

NS_CC_END
