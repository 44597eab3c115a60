/*
 * Lays out coin offers as background sprites wrapped in menu items. The constructor runs init(),
 * which adds the header, the optional video row and the catalogue's packs in that order, then
 * calls CreateMenu() once the rows are collected. Both item overloads get their background, icons
 * and texts from buildRow(), put their own label on the button and pass the background to
 * addRow(), which stores it with its item. Each offer's item carries a raw pointer to its record
 * as user data, so the record must live as long as the item can be tapped.
 */
#include "CoinShopMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2d/DrawNode.h"
#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "SalesManager.h"
#include "ShopMenuRows.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/UIClipper.h"

using namespace cocos2d;

namespace {

const Color4B kPriceShadow(55, 164, 0, 255);
const Color3B kPackLine2(0, 184, 56);
const char* const kCardBackground = "36x96_dark_orange.png";
constexpr float kButtonHeightShare = 0.75f;

Color3B rgbOf(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

// At most six significant digits, no trailing zeros: 1.99, 10.
std::string dollars(float amount) {
    // The float 1.99 widens to about 1.99000001, and rounding to six digits brings back 1.99;
    // 12.50 prints as 12.5.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(amount));
    return text;
}

}  // namespace

// What buildRow() hands to the two item overloads. The button and line1 are already children of
// background, so background is the one node to pass on. button can be null, and cornerWidth stays
// 0 unless the row is clipped at the bottom.
struct CoinShopMenu::Row {
    Sprite* background = nullptr;
    Sprite* button = nullptr;
    Label* line1 = nullptr;
    float cornerWidth = 0;
};

// File names run one ahead of the number: 1 gives amount2 and 3 gives amount4. Any other value, 0
// included, falls back to amount1, so an unknown number still yields a picture.
std::string getCoinIcon(int icon) {
    switch (icon) {
        case 1:
            return "icon_coin_amount2.png";
        case 2:
            return "icon_coin_amount3.png";
        case 3:
            return "icon_coin_amount4.png";
        default:
            return "icon_coin_amount1.png";
    }
}

CoinShopMenu::CoinShopMenu(BaseScene* scene) : BaseMenu(scene) {
    // Inside a constructor this virtual call reaches CoinShopMenu::init(), never an override in a
    // subclass.
    init();
}

CoinShopMenu::~CoinShopMenu() = default;

bool CoinShopMenu::init() {
    if (!BaseMenu::init()) return false;
    _multiLineItemText header;
    header.line1 = ShopMenuRows::Text("coin_shop_menu.title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    header.line2 = ShopMenuRows::Text("coin_shop_menu.tip_message");
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B(244, 244, 244));
    AddHeaderWithMultilineText(kCardBackground, "36x96_dark_orange_left.png", "36x96_dark_orange_right.png",
                               header);
    AddWatchToEarn();
    AddItemsFromCurrencyConfig();
    CreateMenu();
    return true;
}

void CoinShopMenu::AddHeaderWithMultilineText(const std::string& background, const std::string& leftCap,
                                              const std::string& rightCap, const _multiLineItemText& text) {
    Label* title = ShopMenuRows::StyledLabel(text.line1, text.line1Style);
    title->enableShadow(DisplaySettings::FadeHalfBlack, Size(0, 0.5f), 0);
    Label* message =
        ShopMenuRows::StyledLabel(text.line2, text.line2Style,
                                  Size(rowWidth - DisplaySettings::DoubleMarginX, 0), TextHAlignment::CENTER);
    const Size titleSize = title->getContentSize();
    const Size messageSize = message->getContentSize();
    // The card's height follows the measured texts, so a longer translation makes a taller card.
    // With a title 12 high and a message 20 high, m is 12 + 36 = 48 and h is 55, the whole part of
    // 55.2.
    const float m = std::floor(titleSize.height + 1.8f * messageSize.height);
    const float h = std::floor(1.15f * m);

    Sprite* card = ShopMenuRows::HeaderStrip(background, leftCap, rightCap, rowWidth, h);
    const float titleY = h - titleSize.height - 0.7f * DisplaySettings::DoubleMarginY;
    title->setPosition((rowWidth - titleSize.width) / 2, titleY);
    message->setPosition((rowWidth - messageSize.width) / 2, titleY - messageSize.height - 1);
    card->addChild(title, 1);
    card->addChild(message, 1);
    addRow(card);
}

void CoinShopMenu::AddWatchToEarn() {
    // With no video ready, neither the row nor its separator is added, and the packs follow the
    // header directly.
    if (!AdManager::IsCoinAdAvailable()) return;
    _multiLineItemText text;
    text.line1 = ShopMenuRows::Text("shop_menu.free_coins");
    text.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, rgbOf(DisplaySettings::ColorDefaultGray));
    text.line2 = ShopMenuRows::Text("shop_menu.free_coin_msg");
    text.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B::GRAY);
    text.line3Style = text.line2Style;
    MenuItem* item =
        AddItemWithMultiTextAndIcons("MenuItem.png", text, getCoinIcon(0), "", "button_green_large.png",
                                     kClipNone, ShopMenuRows::Text("coin_shop_menu.free_cost"));
    // setUserData() stores only the pointer, so the menu itself owns this record; it is made once
    // and reused if the method runs again.
    if (!_videoRecord) {
        _videoRecord = std::make_unique<CurrencyConfig::CoinItemConfig>();
        _videoRecord->itemType = CurrencyConfig::ItemTypeCoins;
        _videoRecord->name = "adcolony";
    }
    item->setUserData(_videoRecord.get());
    AddItemSeperator("left_stretcher.png");
}

void CoinShopMenu::AddItemsFromCurrencyConfig() {
    const CurrencyConfig::ItemList& packs = CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey);
    const std::string locale = GameSettings::GetSelectedLocale();
    const bool saleShown = SalesManager::GetInstance()->CanShowSales();
    for (size_t i = 0; i < packs.size(); ++i) {
        // The cast is unchecked: it relies on everything listed under CoinsKey being a
        // CoinItemConfig.
        auto* pack = static_cast<CurrencyConfig::CoinItemConfig*>(packs[i]);
        // The last pack gets the rounded bottom and no separator after it. Comparing i + 1 with
        // the size avoids subtracting from an unsigned size.
        const bool last = i + 1 == packs.size();
        _multiLineItemText text;
        text.line1 = ShopMenuRows::ForLocale(pack->names, locale);
        text.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, rgbOf(DisplaySettings::ColorDefaultGray));
        // Two separate switches apply: the pack's own salesAvailable picks the callout, while
        // saleShown, read once for the whole list, decides whether a sale price is passed on.
        text.line2 =
            ShopMenuRows::ForLocale(pack->salesAvailable ? pack->salesCallouts : pack->callouts, locale);
        text.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 7, kPackLine2);
        text.line3Style = text.line2Style;
        // A sale price of 0 gives the single-price button, so a pack whose salesDollarPrice is 0
        // shows one price even while sales are shown.
        MenuItem* item = AddItemWithMultiTextAndIcons(
            "MenuItem.png", text, getCoinIcon(pack->icon), "", "button_green_large.png",
            last ? kClipBottom : kClipNone, pack->dollarPrice, saleShown ? pack->salesDollarPrice : 0);
        item->setUserData(pack);
        if (!last) AddItemSeperator("left_stretcher.png");
    }
}

CoinShopMenu::Row CoinShopMenu::buildRow(const std::string& background, const _multiLineItemText& text,
                                         const std::string& leftIcon, const std::string& middleIcon,
                                         const std::string& button, _typeClip clip, float line2Indent) {
    Row row;
    row.line1 = ShopMenuRows::StyledLabel(text.line1, text.line1Style);
    Label* line2 = ShopMenuRows::StyledLabel(text.line2, text.line2Style);
    // The row is three text lines high, using the larger of the measured and the style's line
    // height, so an empty name does not flatten it. Heights of 11 and 12 give a row of 36.
    const float rowHeight = std::floor(
        3 * std::max(row.line1->getContentSize().height, ShopMenuRows::LineHeight(text.line1Style)));
    row.background = PopupRowPieces::LoadImage(background);
    // An empty sprite replaces a missing picture, so the row still has a node to hold its icons,
    // texts and button.
    if (row.background == nullptr) row.background = Sprite::create();
    row.background->setAnchorPoint(Vec2::ZERO);
    PopupRowPieces::SetTextureRect(row.background, rowWidth, rowHeight);
    // The corners are added after the background has its final size, and a negative result counts
    // as no corner.
    if (clip == kClipBottom)
        row.cornerWidth =
            std::max(0.0f, PopupRowPieces::AddBottomCornerSet(row.background, rowWidth, rowHeight));

    float iconHeight = 0;
    // The rounded row's background is shifted right by its corner: its icons and texts move back so
    // that they line up with the rows above.
    const float shift = row.cornerWidth;
    float textX = 0;
    Sprite* icon = ShopMenuRows::FrameSprite(leftIcon);
    Sprite* middle = ShopMenuRows::FrameSprite(middleIcon);
    if (icon) {
        // The icon takes 80% of the row's height, with a sixth of its scaled width as margin on
        // both sides. In a 36-high row a 50 by 48 icon is scaled by 0.6 to 30 by 28.8, sits at x
        // 5, and the text starts at 30 + 10 = 40. The bounding box is used because it includes the
        // scale, unlike the content size.
        icon->setScale(0.8f * rowHeight / icon->getContentSize().height);
        icon->setAnchorPoint(Vec2(0, 0.5f));
        const float width = icon->getBoundingBox().size.width;
        icon->setPosition(width / 6 - shift, static_cast<float>(static_cast<int>(rowHeight) / 2));
        row.background->addChild(icon, 1);
        iconHeight = icon->getBoundingBox().size.height;
        textX = width + 2 * (width / 6) - shift;
    }
    if (middle) {
        middle->setScale(0.7f * rowHeight / middle->getContentSize().height);
        middle->setAnchorPoint(Vec2(0, 0.5f));
        const float width = middle->getBoundingBox().size.width;
        middle->setPosition(width / 4 - shift, static_cast<float>(static_cast<int>(rowHeight) / 2));
        row.background->addChild(middle, 2);
        textX = width + 2 * (width / 4) - shift;
    }
    // The name's top edge lines up with the icon's height, and the callout hangs directly below:
    // an icon 28.8 high and a line of 12 put the name at y 16, and a callout 8 high then lands at
    // 8.
    const float line1Y = std::floor(
        iconHeight - std::max(row.line1->getContentSize().height, ShopMenuRows::LineHeight(text.line1Style)));
    row.line1->setPosition(textX, line1Y);
    line2->setPosition(textX + line2Indent, std::floor(line1Y - line2->getContentSize().height));
    row.background->addChild(row.line1, 3);
    row.background->addChild(line2, 3);

    row.button = ShopMenuRows::FrameSprite(button);
    if (row.button) {
        // The bundle's button picture is made full size: it is fitted to the row (three quarters of its
        // height) rather than doubled, and ends a tenth of its width before the row's right end.
        row.button->setScale(kButtonHeightShare * rowHeight / row.button->getContentSize().height);
        row.button->setAnchorPoint(Vec2(0, 0.5f));
        // In a 300-wide row a button 50 wide starts at 300 - 55 = 245 and ends at 295. The corner
        // width is taken off for the same reason as with the icons.
        const float x =
            std::floor(rowWidth - 1.1f * row.button->getBoundingBox().size.width) - row.cornerWidth;
        row.button->setPosition(x, static_cast<float>(static_cast<int>(rowHeight) / 2));
        row.background->addChild(row.button, 4, kButtonChildName);
        // A long pack name or callout is squeezed to end before the button, as the bomb shop's are:
        // the catalogue's names are not bounded, and one ran on under the price.
        const float buttonWidth = row.button->getBoundingBox().size.width;
        // With the button at 245 and 50 wide, a name starting at 40 has 245 - 40 - 5 = 200 of
        // room, so a width of 250 is scaled to 0.8. Only the horizontal scale changes; texts that
        // fit are not stretched, and with no positive room the scale is left alone.
        for (Label* line : {row.line1, line2}) {
            const float room = x - line->getPositionX() - 0.1f * buttonWidth;
            const float width = line->getContentSize().width;
            if (room > 0 && width > room) line->setScaleX(room / width);
        }
    }
    return row;
}

MenuItem* CoinShopMenu::addRow(Sprite* background) {
    // No clipping is asked for here, since a bottom row already got its corners in buildRow(). The
    // header card takes this path too, so it is also an entry in both lists.
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(background, kClipNone);
    item->setAnchorPoint(Vec2::ZERO);
    rowSprites.pushBack(background);
    items.pushBack(item);
    return item;
}

MenuItem* CoinShopMenu::AddItemWithMultiTextAndIcons(const std::string& background,
                                                     const _multiLineItemText& text,
                                                     const std::string& leftIcon,
                                                     const std::string& middleIcon, const std::string& button,
                                                     _typeClip clip, float price, float salePrice) {
    Row row = buildRow(background, text, leftIcon, middleIcon, button, clip, 2);
    if (row.button) {
        // The labels are children of the button and are placed in its unscaled coordinates, hence
        // the content size and not the bounding box.
        const Size size = row.button->getContentSize();
        _textProperties style(text.line1Style.fontName, 7, Color3B::WHITE);
        Label* regular = ShopMenuRows::StyledLabel(dollars(price) + " USD", style);
        // Texts on the button keep their point size whatever the button's scale.
        const float unscale = 1 / row.button->getScale();
        regular->setScale(unscale);
        regular->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (salePrice == 0) {
            regular->enableShadow(kPriceShadow, Size(0, 0.4f), 0);
            regular->setPosition(size.width / 2, size.height / 2);
            row.button->addChild(regular, 1);
        } else {
            // With a sale the regular price moves up to three quarters of the button's height,
            // leaving the lower part to the sale price.
            regular->setPosition(size.width / 2, 0.75f * size.height);
            row.button->addChild(regular, 1);
            const float regularWidth = regular->getContentSize().width;
            // The regular price struck through in red.
            DrawNode* strike = DrawNode::create(2);
            strike->drawLine(Vec2::ZERO, Vec2(regularWidth / 2, 0.2f), Color4F(255, 0, 0, 100));
            strike->setPosition((size.width - 10) / 2, 0.75f * size.height);
            // Order 2 draws the line over the regular price, which has order 1.
            row.button->addChild(strike, 2);
            Label* sale = ShopMenuRows::StyledLabel("$ " + dollars(salePrice), style);
            sale->enableShadow(kPriceShadow, Size(0, 0.4f), 0);
            // The sale price is drawn at normal width but double height, which makes it stand out
            // from the struck price.
            sale->setScale(unscale, 2 * unscale);
            const float regularHeight = regular->getContentSize().height;
            // The offsets come from the regular price's size: a 100 by 54 button and a price of 40
            // by 10 give x 30 and y 11. std::abs keeps them from going negative when the text is
            // larger than the button.
            sale->setPosition(std::abs(size.width - regularWidth) / 2,
                              std::abs(size.height - regularHeight) / 4);
            row.button->addChild(sale, 1);
        }
    }
    return addRow(row.background);
}

// The last arguments select the overload: a string is shown on the button as it is, while two
// numbers are formatted as prices. This row is built unclipped whatever clip is passed, and its
// callout has no indent.
MenuItem* CoinShopMenu::AddItemWithMultiTextAndIcons(const std::string& background,
                                                     const _multiLineItemText& text,
                                                     const std::string& leftIcon,
                                                     const std::string& middleIcon, const std::string& button,
                                                     _typeClip /*clip*/, const std::string& buttonText) {
    Row row = buildRow(background, text, leftIcon, middleIcon, button, kClipNone, 0);
    if (row.button) {
        const Size size = row.button->getContentSize();
        Label* label = ShopMenuRows::StyledLabel(
            buttonText, _textProperties(text.line1Style.fontName, 6, Color3B::WHITE));
        label->enableShadow(kPriceShadow, Size(0, 0.2f), 0);
        // Undoes the button's scale, as for the prices, so the text keeps its point size.
        label->setScale(1 / row.button->getScale());
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(size.width / 2, size.height / 2);
        row.button->addChild(label, 1);
    }
    return addRow(row.background);
}
