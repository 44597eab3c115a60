#pragma once

#include <memory>
#include <string>

#include "CurrencyConfig.h"
#include "game/ui/BaseMenu.h"
#include "game/ui/_multiLineItemText.h"

namespace cocos2d {
class MenuItem;
}

// The coin shop's list: a header card, a row that plays a coin video when one is ready, and one row per
// coin pack of the catalogue with a green price button; a tap on a button hands the pack to the store
// (or plays the video) through the base's handling. Built whole in the constructor and never changed:
// the shop builds a new menu to show a new state.
class CoinShopMenu : public BaseMenu {
public:
    explicit CoinShopMenu(BaseScene* scene);
    ~CoinShopMenu() override;

    bool init() override;

    void AddHeaderWithMultilineText(const std::string& background, const std::string& leftCap,
                                    const std::string& rightCap, const _multiLineItemText& text);
    void AddWatchToEarn();
    void AddItemsFromCurrencyConfig();
    // A pack row; prices in dollars, a sale price of 0 meaning none.
    cocos2d::MenuItem* AddItemWithMultiTextAndIcons(const std::string& background,
                                                    const _multiLineItemText& text,
                                                    const std::string& leftIcon,
                                                    const std::string& middleIcon, const std::string& button,
                                                    _typeClip clip, float price, float salePrice);
    // The video row: the button shows the text.
    cocos2d::MenuItem* AddItemWithMultiTextAndIcons(const std::string& background,
                                                    const _multiLineItemText& text,
                                                    const std::string& leftIcon,
                                                    const std::string& middleIcon, const std::string& button,
                                                    _typeClip clip, const std::string& buttonText);

private:
    struct Row;
    // The row's background, icons and texts; the button, when named, not yet labelled.
    Row buildRow(const std::string& background, const _multiLineItemText& text, const std::string& leftIcon,
                 const std::string& middleIcon, const std::string& button, _typeClip clip, float line2Indent);
    cocos2d::MenuItem* addRow(cocos2d::Sprite* background);

    // The video row's record: a coin row named as the video.
    std::unique_ptr<CurrencyConfig::CoinItemConfig> _videoRecord;
};

// The picture of a coin pack by the catalogue's "Icon" number.
std::string getCoinIcon(int icon);
