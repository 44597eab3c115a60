/*
 * Lays out a titled list of colour packs and turns a tap on a row into a purchase. Construction
 * runs init, which adds the header, then one row per configured pack, and then has the base class
 * create the menu. A pack's row is put together on a background sprite that addRow wraps in a menu
 * item. The item's user data points to a RowRecord owned by the menu, and OnClickHandler follows
 * that pointer back to the pack.
 */
#include "ColorShopMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "ShopMenuRows.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/UIClipper.h"
#include "game/view/panels/ColorSwatch1.h"

using namespace cocos2d;

namespace {

constexpr float kColorSwatchScale = 1.3f;

// Label styles take a three-part colour, so the alpha of the default gray is dropped.
Color3B colorRowGray() {
    const Color4B& gray = DisplaySettings::ColorDefaultGray;
    return Color3B(gray.r, gray.g, gray.b);
}

}  // namespace

ColorShopMenu::ColorShopMenu(BaseScene* scene) : BaseMenu(scene) {
    // During construction virtual calls stop at this class: init, and AddMenuItems through it, run
    // the versions here even if a subclass overrides them.
    init();
}

ColorShopMenu::~ColorShopMenu() = default;

bool ColorShopMenu::init() {
    if (!BaseMenu::init()) return false;
    _multiLineItemText header;
    header.line1 = ShopMenuRows::Text("color_shop_menu.title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    AddHeaderWithMultilineText("36x96_dark_orange.png", "36x96_dark_orange_left.png",
                               "36x96_dark_orange_right.png", header, kClipNone);
    // The header is already in the row lists, so it stands ahead of the packs, and the lists are
    // filled before CreateMenu runs.
    AddMenuItems();
    CreateMenu();
    return true;
}

void ColorShopMenu::AddHeaderWithMultilineText(const std::string& background, const std::string& leftCap,
                                               const std::string& rightCap, const _multiLineItemText& text,
                                               _typeClip /*clip*/) {
    // Rounded down to a whole number: a menu height of 44 gives a header 35 high.
    const float h = std::floor(0.8f * DisplaySettings::MenuHeight);
    Sprite* card = ShopMenuRows::HeaderStrip(background, leftCap, rightCap, rowWidth, h);
    Label* title = ShopMenuRows::StyledLabel(text.line1, text.line1Style);
    title->enableShadow(DisplaySettings::FadeHalfBlack, Size(0, DisplaySettings::isIPad ? 0.1f : 0.5f), 0);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(rowWidth / 2.0f, h / 2);
    card->addChild(title, 1);
    addRow(card, kClipNone);
}

void ColorShopMenu::AddMenuItems() {
    const CurrencyConfig::ItemList& packs = CurrencyConfig::getItemsOfType(CurrencyConfig::ColorKey);
    const std::string locale = GameSettings::GetSelectedLocale();
    for (size_t i = 0; i < packs.size(); ++i) {
        // The cast is unchecked and relies on ColorKey listing nothing but ColorItemConfig
        // objects.
        auto* pack = static_cast<CurrencyConfig::ColorItemConfig*>(packs[i]);
        // The last pack gets the bottom clip and no separator after it, so three packs have two
        // separators. With no packs the loop adds nothing and the header stands alone.
        const bool last = i + 1 == packs.size();
        _multiLineItemText text;
        text.line1 = ShopMenuRows::ForLocale(pack->names, locale);
        // A pack without a name for the selected locale falls back to its general name.
        if (text.line1.empty()) text.line1 = pack->name;
        text.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 8, colorRowGray());
        AddItemWithMultiText("MenuItem.png", text, last ? kClipBottom : kClipNone, pack, pack->colors);
        if (!last) AddItemSeperator("left_stretcher.png");
    }
}

MenuItem* ColorShopMenu::AddItemWithMultiText(const std::string& background, const _multiLineItemText& text,
                                              _typeClip clip, CurrencyConfig::ColorItemConfig* pack,
                                              const std::vector<std::string>& colours) {
    Label* title = ShopMenuRows::StyledLabel(text.line1, text.line1Style);
    // The style's line height is the lower bound, so a row with an empty title does not collapse.
    const float titleHeight =
        std::max(title->getContentSize().height, ShopMenuRows::LineHeight(text.line1Style));
    // A title height of 12 gives 56.4, rounded down to a row of 56.
    const float rowHeight = std::floor(4.7f * titleHeight);
    Sprite* row = PopupRowPieces::LoadImage(background);
    // A background that fails to load is replaced by an empty sprite, since the rest of the row is
    // attached to it.
    if (row == nullptr) row = Sprite::create();
    row->setAnchorPoint(Vec2::ZERO);
    PopupRowPieces::SetTextureRect(row, rowWidth, rowHeight);
    // Only the bottom row has a corner value, kept at 0 or above; it moves the price and the title
    // to the left further down.
    const float corner = clip == kClipBottom
                             ? std::max(0.0f, PopupRowPieces::AddBottomCornerSet(row, rowWidth, rowHeight))
                             : 0;
    // Comes after the row is sized, because the swatch positions are worked out from the row's
    // content size.
    AddSwatchesToItem(row, colours);

    auto record = std::make_unique<RowRecord>();
    record->pack = pack;
    const float backgroundWidth = row->getContentSize().width;
    Sprite* coin = ShopMenuRows::FrameSprite("icon_coin_small.png");
    const float coinWidth = coin ? coin->getContentSize().width : 0;
    // A null pack counts as not owned and gets an empty price label.
    const bool owned = pack != nullptr && CurrencyManager::GetInstance()->hasColorPack(pack->productId);
    const _textProperties priceStyle(text.line1Style.fontName, 8, owned ? Color3B::GREEN : colorRowGray());
    record->priceLabel =
        ShopMenuRows::StyledLabel(owned || pack == nullptr ? "" : std::to_string(pack->price), priceStyle);
    if (owned) {
        record->marker = ShopMenuRows::FrameSprite("icon_check.png");
        const Vec2 at(backgroundWidth - 2 * coinWidth, static_cast<float>(static_cast<int>(rowHeight) / 2));
        record->priceLabel->setPosition(at);
        if (record->marker) record->marker->setPosition(at);
    } else {
        record->marker = coin;
        // The bundle's coin is larger than the margin it was placed by: it ends there instead of
        // starting there, and stays inside the row's height.
        const float coinHeight = coin ? coin->getContentSize().height : 0;
        const float x = rowWidth - 1.4f * DisplaySettings::DoubleMarginX - coinWidth - corner;
        // The marker's anchor is its lower left corner, so y is the coin's bottom edge. In a row
        // 60 high a coin of 10 sits at 40, while a coin of 30 is held down to 29 and ends one unit
        // below the top.
        const float y = std::min(2 * rowHeight / 3, rowHeight - coinHeight - 1);
        if (coin) coin->setPosition(x, y);
        const float labelWidth = record->priceLabel->getContentSize().width;
        record->priceLabel->setPosition(x - coinWidth - labelWidth / 2, y);
    }
    if (record->marker) {
        record->marker->setAnchorPoint(Vec2::ZERO);
        row->addChild(record->marker, 2);
    }
    row->addChild(record->priceLabel, 2);
    title->setPosition(std::floor(0.05f * backgroundWidth) - corner / 2, std::floor(2 * rowHeight / 3));
    row->addChild(title, 2);

    MenuItem* item = addRow(row, clip);
    // The item holds a plain pointer. Moving the unique_ptr into _records does not move the record
    // itself, so the pointer stays valid while the menu lives, even when the vector grows.
    item->setUserData(record.get());
    _records.push_back(std::move(record));
    return item;
}

void ColorShopMenu::AddSwatchesToItem(Sprite* row, const std::vector<std::string>& colours) {
    const float backgroundWidth = row->getContentSize().width;
    const float rowHeight = row->getContentSize().height;
    const size_t n = colours.size();
    for (size_t i = 0; i < n; ++i) {
        ColorSwatch1* swatch = ColorSwatch1::create(false);
        // A swatch that cannot be created ends the line; those already added stay on the row.
        if (swatch == nullptr) return;
        swatch->setColor(colours[i]);
        const Size size = swatch->getContentSize();
        const float index = static_cast<float>(i);
        // The swatches share 0.7 of the row width after a left margin of 0.1, each shifted a
        // little more by its own width. With a row of 300, a swatch width of 24 and three colours,
        // x is 31, 102 and 173.
        const float x = std::floor((index + 1) * 0.05f * size.width + 0.1f * backgroundWidth +
                                   index * 0.7f * backgroundWidth / static_cast<float>(n));
        swatch->setScale(kColorSwatchScale);
        swatch->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The content size is the unscaled one: a row of 46 and a swatch of 20 give 26 / 1.3, so
        // the centre is at 20.
        swatch->setPosition(x, (rowHeight - size.height) / kColorSwatchScale);
        row->addChild(swatch, 1);
    }
}

MenuItem* ColorShopMenu::addRow(Sprite* background, _typeClip clip) {
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(background, clip);
    item->setAnchorPoint(Vec2::ZERO);
    // The sprite and its item are added as a pair to keep both lists in step.
    rowSprites.pushBack(background);
    items.pushBack(item);
    return item;
}

// A tap anywhere on a pack's row buys it; the header and separators carry no record.
void ColorShopMenu::OnClickHandler(unsigned long, _typeofSubMenuItemAction, Touch*, Event*, MenuItem* item) {
    // The user data is the only link from the tapped item to its pack; the tag and the action are
    // not used.
    auto* record = item ? static_cast<RowRecord*>(item->getUserData()) : nullptr;
    if (record == nullptr || record->pack == nullptr) return;
    CurrencyManager::GetInstance()->PurchaseItem(record->pack);
}
