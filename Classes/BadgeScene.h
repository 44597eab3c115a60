#pragma once

#include <vector>

#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class Sprite;
namespace ui {
class ListView;
class Widget;
}  // namespace ui
}  // namespace cocos2d
class BadgeItem;
class TitleBar;

// The badge collection (screen 30): a title bar with the count of completed badges over a list of
// badge tiles, three to a row. A tile opens the badge's detail popup; back closes that popup first.
class BadgeScene : public AbstractScreen {
public:
    static constexpr int kPopupTag = 100;
    static constexpr int kTilesPerRow = 3;
    static constexpr float kTileMargin = 4;

    static BadgeScene* create();
    static AbstractScreen* createScreen() { return create(); }
    ~BadgeScene() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;
    void badgeItemCallback(cocos2d::Ref* item);
    void onEnableBackButton(cocos2d::Ref* sender);

    TitleBar* getTitleBar() const { return titleBar; }
    cocos2d::ui::ListView* getList() const { return list; }
    const std::vector<cocos2d::Sprite*>& getSeparators() const { return separators; }

private:
    BadgeScene();
    void fillList();
    void addRow(std::vector<BadgeItem*>& tiles, size_t first, float tileHeight);
    void onTileTouch(BadgeItem* tile, int type);
    bool beganUnderTitleBar(const BadgeItem* tile) const;

    TitleBar* titleBar = nullptr;
    cocos2d::ui::ListView* list = nullptr;
    std::vector<cocos2d::Sprite*> separators;
};
