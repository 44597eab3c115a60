/*
 * Builds the list in one pass from the constructor: the header, the video row if there is one,
 * then the packs, with CreateMenu run once the rows are in place. Each row starts as a background
 * sprite that carries its icons, texts and button as children, and addRow turns it into a menu
 * item and files both. What a row sells travels as a raw pointer in the item's user data, so the
 * records behind those pointers must outlive the items. Sizes follow from measured texts: text
 * height gives the row height, and the row height gives the scale of icons and button.
 */
#include "BombShopMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "ShopMenuRows.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/UIClipper.h"

using namespace cocos2d;

namespace {

const Color4B kBombPriceShadow(55, 164, 0, 255);
// The button picture of the bundle is made full size: like the coin shop's, it is fitted to three
// quarters of the row's height, and is 1.6 : 2 as wide as that fit.
constexpr float kBombButtonHeightShare = 0.75f;
constexpr float kBombButtonWidthShare = 0.8f;

// Text styles take a three-part colour, so the alpha of the display setting is dropped here.
Color3B bombRowColour(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

_textProperties bombLine1Style() {
    return _textProperties(Fonts::GOTHAM_BLACK, 10, bombRowColour(DisplaySettings::ColorDefaultGray));
}

}  // namespace

// Since init runs inside the constructor, the virtual calls it makes resolve to this class at the
// latest; an override of AddMenuItems in a subclass would not run.
BombShopMenu::BombShopMenu(BaseScene* scene) : BaseMenu(scene) {
    init();
}

BombShopMenu::~BombShopMenu() = default;

bool BombShopMenu::init() {
    if (!BaseMenu::init()) return false;
    _multiLineItemText header;
    header.line1 = ShopMenuRows::Text("bomb_shop_menu.title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    header.line2 = ShopMenuRows::Text("bomb_shop_menu.tip_message");
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B::WHITE);
    AddHeaderWithMultilineText("36x96_dark_orange.png", "36x96_dark_orange_left.png",
                               "36x96_dark_orange_right.png", header);
    AddWatchToEarnMenuItem();
    AddMenuItems();
    CreateMenu();
    return true;
}

void BombShopMenu::AddHeaderWithMultilineText(const std::string& background, const std::string& leftCap,
                                              const std::string& rightCap, const _multiLineItemText& text) {
    Label* title = ShopMenuRows::StyledLabel(text.line1, text.line1Style);
    title->enableShadow(DisplaySettings::FadeHalfBlack, Size(0, 0.5f), 0);
    Label* message =
        ShopMenuRows::StyledLabel(text.line2, text.line2Style,
                                  Size(rowWidth - DisplaySettings::DoubleMarginX, 0), TextHAlignment::CENTER);
    const Size titleSize = title->getContentSize();
    const Size messageSize = message->getContentSize();
    // The card is sized from the two finished labels, so both texts must be set and measured
    // first. A title 12 high over a message 20 high gives 12 + 32 = 44, and 1.15 times that is
    // 50.6, floored to 50.
    const float h = std::floor(1.15f * std::floor(titleSize.height + 1.6f * messageSize.height));
    Sprite* card = ShopMenuRows::HeaderStrip(background, leftCap, rightCap, rowWidth, h);
    const float titleY = h - titleSize.height - 0.7f * DisplaySettings::DoubleMarginY;
    // Centred by its left edge, with 0.7 of the double margin left free above the title.
    title->setPosition((rowWidth - titleSize.width) / 2, titleY);
    // The message hangs from its top-left corner just under the title.
    message->setAnchorPoint(Vec2(0, 1));
    message->setPosition((rowWidth - messageSize.width) / 2, titleY - DisplaySettings::DoubleMarginY / 36);
    card->addChild(title, 1);
    card->addChild(message, 1);
    addRow(card);
}

void BombShopMenu::AddWatchToEarnMenuItem() {
    // Without a ready video both the row and its separator are left out, and the packs follow the
    // header directly.
    if (!AdManager::IsBombAdAvailable()) return;
    _multiLineItemText text;
    text.line1 = LocalizationManager::GetInstance()->FormatString(
        ShopMenuRows::Text("bomb_shop_menu.free_bombs"), "free_bomb_count", 1);
    text.line1Style = bombLine1Style();
    text.line2 = ShopMenuRows::Text("shop_menu.free_coin_msg");
    text.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B::GRAY);
    // Price 0 also keeps the coin picture off the button. The row is not clipped, because the
    // rounded bottom belongs to the last pack.
    MenuItem* item = AddItemWithMultiTextAndIcons("MenuItem.png", text, "icon_bomb_large.png", "",
                                                  "button_green_large.png", kClipNone, 0);
    // The item gets only a bare pointer, so the menu owns the record for as long as it lives. A
    // second call reuses the record, which keeps a pointer handed out earlier valid.
    if (!_videoRecord) {
        _videoRecord = std::make_unique<CurrencyConfig::BombItemConfig>();
        _videoRecord->itemType = CurrencyConfig::ItemTypeBombs;
        _videoRecord->name = "adcolony";
    }
    item->setUserData(_videoRecord.get());
    AddItemSeperator("left_stretcher.png");
}

void BombShopMenu::AddMenuItems() {
    const CurrencyConfig::ItemList& packs = CurrencyConfig::getItemsOfType(CurrencyConfig::BombKey);
    const std::string locale = GameSettings::GetSelectedLocale();
    for (size_t i = 0; i < packs.size(); ++i) {
        // The cast is unchecked and relies on the list under BombKey holding bomb records and
        // nothing else. Null or unnamed entries get no row.
        auto* pack = static_cast<CurrencyConfig::BombItemConfig*>(packs[i]);
        if (pack == nullptr || pack->name.empty()) continue;
        // The last pack gets the rounded bottom and no separator: of five packs, indexes 0 to 3
        // are each followed by a separator and index 4 closes the list.
        const bool last = i + 1 == packs.size();
        _multiLineItemText text;
        text.line1 = ShopMenuRows::ForLocale(pack->names, locale);
        text.line1Style = bombLine1Style();
        text.line2 = ShopMenuRows::ForLocale(pack->callouts, locale);
        text.line2Style =
            _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, bombRowColour(DisplaySettings::ColorDarkGreen));
        MenuItem* item = AddItemWithMultiTextAndIcons("MenuItem.png", text, "icon_bomb_large.png", "",
                                                      "button_green_large.png",
                                                      last ? kClipBottom : kClipNone, pack->price);
        // This is the catalogue's own record, not a copy, so the catalogue must not drop it while
        // the menu stands.
        item->setUserData(pack);
        if (!last) AddItemSeperator("left_stretcher.png");
    }
}

MenuItem* BombShopMenu::AddItemWithMultiTextAndIcons(const std::string& background,
                                                     const _multiLineItemText& text,
                                                     const std::string& leftIcon,
                                                     const std::string& middleIcon, const std::string& button,
                                                     _typeClip clip, int price) {
    Label* line1 = ShopMenuRows::StyledLabel(text.line1, text.line1Style);
    Label* line2 = ShopMenuRows::StyledLabel(text.line2, text.line2Style);
    const float line1Height =
        std::max(line1->getContentSize().height, ShopMenuRows::LineHeight(text.line1Style));
    const float rowHeight = std::floor(2.9f * line1Height);
    Sprite* row = PopupRowPieces::LoadImage(background);
    // An empty sprite takes the place of a missing picture, so that texts and button still have a
    // parent.
    if (row == nullptr) row = Sprite::create();
    row->setAnchorPoint(Vec2::ZERO);
    PopupRowPieces::SetTextureRect(row, rowWidth, rowHeight);
    // How far icon, texts and button move left in a row with rounded bottom corners. A negative
    // result from the corner call counts as 0, and other rows do not shift.
    const float corner = clip == kClipBottom
                             ? std::max(0.0f, PopupRowPieces::AddBottomCornerSet(row, rowWidth, rowHeight))
                             : 0;
    // Halving as integers keeps the centre line on a whole point: rows 34 and 35 high both give
    // 17.
    const float middleY = static_cast<float>(static_cast<int>(rowHeight) / 2);

    float iconHeight = 0;
    float textX = 0;
    for (const std::string& name : {leftIcon, middleIcon}) {
        Sprite* icon = ShopMenuRows::FrameSprite(name);
        if (icon == nullptr) continue;
        icon->setScale(0.8f * rowHeight / icon->getContentSize().height);
        icon->setAnchorPoint(Vec2(0, 0.5f));
        const float width = icon->getBoundingBox().size.width;
        // The icon stands a quarter of its scaled width from the left edge, and the texts start
        // where it ends. An icon 28 wide in an unshifted row stands at 7 and puts the texts at 35.
        const float x = width / 4 - corner;
        icon->setPosition(x, middleY);
        row->addChild(icon, &name == &leftIcon ? 1 : 2);
        iconHeight = std::max(iconHeight, icon->getBoundingBox().size.height);
        textX = width + x;
    }
    const float line1Y = std::floor(iconHeight - line1Height);
    line1->setPosition(textX, line1Y);
    line2->setPosition(textX, std::floor(line1Y - 1.2f * line2->getContentSize().height));
    row->addChild(line1, 3);
    row->addChild(line2, 3);

    Sprite* priceButton = ShopMenuRows::FrameSprite(button);
    if (priceButton != nullptr) {
        // The height decides the fit and the width gets 0.8 of that scale. In a row 34 high, a
        // picture 51 high is scaled by 25.5 / 51 = 0.5 upwards and by 0.4 across.
        const float scale = kBombButtonHeightShare * rowHeight / priceButton->getContentSize().height;
        priceButton->setScale(kBombButtonWidthShare * scale, scale);
        priceButton->setAnchorPoint(Vec2(0, 0.5f));
        const float buttonWidth = priceButton->getBoundingBox().size.width;
        // A tenth of the button's width stays free at the right edge: a button 50 wide in an
        // unshifted row of 300 starts at 300 - 55 = 245.
        const float x = std::floor(rowWidth - 1.1f * buttonWidth) - corner;
        priceButton->setPosition(x, middleY);
        row->addChild(priceButton, 4, kButtonChildName);
        // A long name or callout is squeezed to end before the button.
        const float room = x - textX - 0.1f * buttonWidth;
        for (Label* line : {line1, line2}) {
            const float width = line->getContentSize().width;
            if (room > 0 && width > room) line->setScaleX(room / width);
        }
        const Size size = priceButton->getContentSize();
        const _textProperties style(text.line1Style.fontName, 7, Color3B::WHITE);
        Label* label = ShopMenuRows::StyledLabel(
            price == 0 ? ShopMenuRows::Text("coin_shop_menu.free_cost") : std::to_string(price), style);
        label->enableShadow(kBombPriceShadow, Size(0, 0.4f), 0);
        // Texts and the coin on the button keep their point size whatever the button's scale.
        label->setScale(1 / priceButton->getScaleX(), 1 / priceButton->getScaleY());
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Children are placed in the button's unscaled space, hence its content size and not its
        // bounding box. A price moves left of the middle to make way for the coin: on a picture 70
        // wide the price is centred at 30 and the coin at 52.5.
        label->setPosition(price == 0 ? size.width / 2 : 3 * size.width / 7, size.height / 2);
        priceButton->addChild(label, 1);
        if (price != 0) {
            if (Sprite* coin = ShopMenuRows::FrameSprite("icon_coin_small.png")) {
                coin->setScale(1 / priceButton->getScaleX(), 1 / priceButton->getScaleY());
                coin->setPosition(3 * size.width / 4, size.height / 2);
                priceButton->addChild(coin, 1);
            }
        }
    }
    return addRow(row);
}

// The header and the item rows all pass through here, each adding one entry to both lists. No
// clipping is asked for even for the last pack, whose bottom corners are already pieces of its
// sprite.
MenuItem* BombShopMenu::addRow(Sprite* background) {
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(background, kClipNone);
    item->setAnchorPoint(Vec2::ZERO);
    rowSprites.pushBack(background);
    items.pushBack(item);
    return item;
}
