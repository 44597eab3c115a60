#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CurrencyConfig.h"
#include "game/ui/BaseMenu.h"
#include "game/ui/_multiLineItemText.h"

namespace cocos2d {
class Label;
class MenuItem;
class Sprite;
}  // namespace cocos2d

// The bomb shop's list of colour packs: a title card and one row per pack with its name and a line of
// its colours; an owned pack shows a check mark, any other its price in coins. A tap anywhere on a row
// buys the pack with coins. Built whole in the constructor and never changed: the shop builds a new
// menu to show a new state.
class ColorShopMenu : public BaseMenu {
public:
    // What a pack's row carries.
    struct RowRecord {
        CurrencyConfig::ColorItemConfig* pack = nullptr;
        cocos2d::Sprite* marker = nullptr;
        cocos2d::Label* priceLabel = nullptr;
    };

    explicit ColorShopMenu(BaseScene* scene);
    ~ColorShopMenu() override;

    bool init() override;
    void OnClickHandler(unsigned long tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event, cocos2d::MenuItem* item) override;
    void AddMenuItems() override;

    void AddHeaderWithMultilineText(const std::string& background, const std::string& leftCap,
                                    const std::string& rightCap, const _multiLineItemText& text,
                                    _typeClip clip);
    cocos2d::MenuItem* AddItemWithMultiText(const std::string& background, const _multiLineItemText& text,
                                            _typeClip clip, CurrencyConfig::ColorItemConfig* pack,
                                            const std::vector<std::string>& colours);
    void AddSwatchesToItem(cocos2d::Sprite* row, const std::vector<std::string>& colours);

private:
    cocos2d::MenuItem* addRow(cocos2d::Sprite* background, _typeClip clip);

    std::vector<std::unique_ptr<RowRecord>> _records;
};
