/*
 * Builds the bar's parts once in init and places them in Layout, which runs again whenever the
 * size or the margin changes. The top row hangs from the upper edge and the bottom row stands on
 * the lower one, so extra height becomes a gap between them. Input comes back through the edit box
 * delegate and the check box listener, which pass it to the callbacks if these are set. The stored
 * search text is a copy of the field's text, refreshed on return and by getSearchText.
 */
#include "SearchBar.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "ui/CheckBox.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;

namespace {

// Opaque, so nothing behind the bar shows through.
const Color4B kBackgroundColor(205, 215, 218, 255);
const Color3B kTextColor(51, 51, 51);
constexpr int kBackgroundZOrder = -100;
constexpr int kFontSize = 6;
const char* const kFieldFrame = "chat_bubble_center_stretcher.png";
const char* const kMagnifierFrame = "search_icon.png";
const char* const kTickOff = "tick_in_actv.png";
const char* const kTickOn = "tick_actv.png";

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

// Returns an autoreleased bar, or null when a part could not be made. The accessors that use the
// edit box or check box do not test for null and rely on init having succeeded.
SearchBar* SearchBar::create() {
    auto* bar = new (std::nothrow) SearchBar();
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

bool SearchBar::init() {
    if (!Widget::init()) return false;

    _background = LayerColor::create(kBackgroundColor);
    addChild(_background, kBackgroundZOrder);

    _iconBox = ui::Scale9Sprite::createWithSpriteFrameName(kFieldFrame);
    Sprite* magnifier = Sprite::createWithSpriteFrameName(kMagnifierFrame);
    if (!_iconBox || !magnifier) return false;
    _iconBox->setAnchorPoint(Vec2(0, 1));
    const Size iconSize = magnifier->getContentSize();
    // The box is sized from the magnifier's art: a 10 by 10 icon gives a box of 20 by 23. Layout
    // gives the field the same height.
    _iconBox->setContentSize(Size(2 * iconSize.width, 2 * iconSize.height + 3));
    magnifier->setPosition(Vec2(_iconBox->getContentSize().width / 2, _iconBox->getContentSize().height / 2));
    _iconBox->addChild(magnifier);
    addChild(_iconBox);

    // This size is only a start; Layout sets the real one.
    _editBox = ui::EditBox::create(Size(100, 4), ui::Scale9Sprite::createWithSpriteFrameName(kFieldFrame));
    if (!_editBox) return false;
    _editBox->setAnchorPoint(Vec2(0, 1));
    _editBox->setFontSize(kFontSize);
    _editBox->setFontColor(kTextColor);
    _editBox->setPlaceholderFontSize(kFontSize);
    _editBox->setPlaceholderFontColor(DisplaySettings::ColorSolidGray);
    _editBox->setPlaceHolder(text("common.search").c_str());
    _editBox->setInputMode(ui::EditBox::InputMode::SINGLE_LINE);
    _editBox->setMaxLength(kMaxSearchLength);
    _editBox->setReturnType(ui::EditBox::KeyboardReturnType::SEARCH);
    // The bar is its own delegate, so a finished search arrives in editBoxReturn.
    _editBox->setDelegate(this);
    addChild(_editBox);

    _selectAllLabel = Label::create(text("common.select_all"), Fonts::GOTHAMNARROW_MEDIUM, kFontSize);
    if (!_selectAllLabel) return false;
    _selectAllLabel->setAnchorPoint(Vec2(0, 0.5f));
    _selectAllLabel->setTextColor(DisplaySettings::ColorBlack);
    addChild(_selectAllLabel);

    // The empty box serves as the background in each state, and the tick is drawn over it when
    // selected.
    _checkBox = ui::CheckBox::create(kTickOff, kTickOff, kTickOn, kTickOff, kTickOn, TextureResType::PLIST);
    if (!_checkBox) return false;
    _checkBox->setAnchorPoint(Vec2(1, 0.5f));
    _checkBox->addEventListener([this](Ref*, ui::CheckBox::EventType type) {
        onSelectAllChanged(type == ui::CheckBox::EventType::SELECTED);
    });
    addChild(_checkBox);

    // The defaults are written straight to the field, and one Layout call below places everything.
    _margin.top = DisplaySettings::DefaultMarginY;
    _margin.right = DisplaySettings::DefaultMarginX;
    _margin.bottom = DisplaySettings::DefaultMarginY;
    _margin.left = DisplaySettings::DefaultMarginX;
    Layout();
    return true;
}

void SearchBar::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    // The size can be set before init has made the background; init's own Layout call then places
    // the parts.
    if (!_background) return;
    _background->setContentSize(size);
    Layout();
}

void SearchBar::setMargin(const CCUIMargin& margin) {
    if (margin == _margin) return;
    _margin = margin;
    Layout();
}

// Needs all four parts and does nothing until they exist. Positions are derived from the current
// size and margin alone, so repeated calls give the same result.
void SearchBar::Layout() {
    if (!_iconBox || !_editBox || !_selectAllLabel || !_checkBox) return;
    const Size& size = getContentSize();
    _iconBox->setPosition(Vec2(_margin.left, size.height - _margin.top));

    const Size iconSize = _iconBox->getContentSize();
    // The field takes what the margins and the icon box leave: a width of 200 with side margins of
    // 5 and a 20 wide box gives 200 - 10 - 20 = 170.
    _editBox->setContentSize(Size(size.width - (_margin.left + _margin.right) - iconSize.width, iconSize.height));
    // Both boxes are anchored at their top left corner, so sharing a y aligns their tops, and the
    // field starts where the icon box ends.
    _editBox->setPosition(Vec2(_iconBox->getPositionX() + iconSize.width, _iconBox->getPositionY()));

    // The taller of the two sets the row's height, and both are centred on its middle: 8 and 12
    // high with a bottom margin of 5 puts both at y = 11.
    const float rowHeight =
        std::max(_selectAllLabel->getContentSize().height, _checkBox->getContentSize().height);
    _selectAllLabel->setPosition(Vec2(_margin.left, _margin.bottom + rowHeight / 2));
    _checkBox->setPosition(Vec2(size.width - _margin.right, _margin.bottom + rowHeight / 2));
}

// Sums the same measures Layout uses, so the two must change together. Margins of 5, a 23 high box
// and a 12 high row give 45. Before the parts exist the result is 0.
float SearchBar::getFittingHeight() const {
    if (!_iconBox || !_selectAllLabel || !_checkBox) return 0;
    const float rowHeight =
        std::max(_selectAllLabel->getContentSize().height, _checkBox->getContentSize().height);
    return _margin.top + _iconBox->getContentSize().height + rowHeight + _margin.bottom;
}

bool SearchBar::isSelectAllSelected() const {
    return _checkBox->isSelected();
}

void SearchBar::setSelectAllSelected(bool selected) {
    _checkBox->setSelected(selected);
}

// The reference is to the stored text, which a later call may change; copy it to keep it.
const std::string& SearchBar::getSearchText() {
    _searchText = _editBox->getText();
    return _searchText;
}

void SearchBar::setSearchText(const std::string& text) {
    if (text == _searchText) return;
    _searchText = text;
    _editBox->setText(_searchText.c_str());
}

void SearchBar::editBoxReturn(ui::EditBox* editBox) {
    // Stored before the callback runs, so that a callback asking the bar for its text gets the one
    // just entered.
    _searchText = editBox->getText();
    if (_searchCallback) _searchCallback(_searchText);
}

// Reached from the check box listener, with true for a tick and false for its removal.
void SearchBar::onSelectAllChanged(bool selected) {
    if (_selectAllCallback) _selectAllCallback(selected);
}
