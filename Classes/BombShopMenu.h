#pragma once

#include <memory>
#include <string>

#include "CurrencyConfig.h"
#include "game/ui/BaseMenu.h"
#include "game/ui/_multiLineItemText.h"

namespace cocos2d {
class MenuItem;
}

// The bomb shop's upper list: a header card, a row that plays a bomb video when one is ready, and one
// row per bomb pack of the catalogue with a green button showing its price in coins. A tap on a button
// buys the pack with coins through the base's handling; too few coins open the out-of-coins popup.
// Built whole in the constructor and never changed: the shop builds a new menu to show a new state.
class BombShopMenu : public BaseMenu {
public:
    explicit BombShopMenu(BaseScene* scene);
    ~BombShopMenu() override;

    bool init() override;
    void AddMenuItems() override;

    void AddHeaderWithMultilineText(const std::string& background, const std::string& leftCap,
                                    const std::string& rightCap, const _multiLineItemText& text);
    void AddWatchToEarnMenuItem();
    // A row whose button shows the price in coins; 0 shows the free-cost text instead.
    cocos2d::MenuItem* AddItemWithMultiTextAndIcons(const std::string& background,
                                                    const _multiLineItemText& text,
                                                    const std::string& leftIcon,
                                                    const std::string& middleIcon, const std::string& button,
                                                    _typeClip clip, int price);

private:
    cocos2d::MenuItem* addRow(cocos2d::Sprite* background);

    // The video row's record: a bomb row named as the video.
    std::unique_ptr<CurrencyConfig::BombItemConfig> _videoRecord;
};
