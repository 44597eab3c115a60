/*
 * Builds menu items around a system-font label. New items copy a font name and size shared by the
 * whole class, so changing those defaults leaves existing items as they are. The per-item setters
 * restyle the label in place and then take over its new size.
 */
#include "2d/MenuItemFont.h"

#include <new>

#include "2d/Label.h"

NS_CC_BEGIN

namespace {

// A function-local static is built on first use, so static initializers in other sources can
// already read or set the name.
std::string& globalFontName() {
    static std::string name = "Marker Felt";
    return name;
}

int s_globalFontSize = 32;

}  // namespace

MenuItemFont* MenuItemFont::create(const std::string& value) { return create(value, Callback()); }

MenuItemFont* MenuItemFont::create(const std::string& value, const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemFont();
    if (item && item->initWithString(value, callback)) {
        item->autorelease();
        return item;
    }
    CC_SAFE_DELETE(item);
    return nullptr;
}

bool MenuItemFont::initWithString(const std::string& value, const Callback& callback) {
    _fontName = globalFontName();
    _fontSize = s_globalFontSize;
    Label* label = Label::createWithSystemFont(value, _fontName, static_cast<float>(_fontSize), Size::ZERO,
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    return initWithLabel(label, callback);
}

void MenuItemFont::setFontName(const std::string& name) { globalFontName() = name; }

const std::string& MenuItemFont::getFontName() { return globalFontName(); }

void MenuItemFont::setFontSize(int size) { s_globalFontSize = size; }

int MenuItemFont::getFontSize() { return s_globalFontSize; }

void MenuItemFont::setFontSizeObj(int size) {
    _fontSize = size;
    // setLabel accepts any node, so the restyling is skipped unless the label is a Label. The size
    // is read after the font change, because the new font alters it.
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontSize(static_cast<float>(size));
        setContentSize(label->getContentSize());
    }
}

void MenuItemFont::setFontNameObj(const std::string& name) {
    _fontName = name;
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontName(name);
        setContentSize(label->getContentSize());
    }
}

NS_CC_END
