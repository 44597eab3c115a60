#pragma once

#include <string>

#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "CurrencyConfig.h"
#include "base/Vector.h"
#include "game/ui/PopupTypes.h"

class AppWillEnterForegroundEvent;
class BaseScene;

namespace cocos2d {
class EventListenerTouchOneByOne;
class Menu;
}  // namespace cocos2d

// The layer behind the shop lists. A derived shop adds its rows (row k: background sprite k of
// rowSprites inside menu item k of items; a purchasable row's item carries its catalogue record as user
// data; its button, if any, is the sprite's child named "buttonChild"); the base stacks them from the
// top down inside a drop-shadow frame, tints a pressed button, lets a drag cancel the tap and reports a
// tap to OnClickHandler, whose base version buys the row's item. Touches that miss every purchasable
// row pass through to what lies behind.
class BaseMenu : public cocos2d::Layer {
public:
    static constexpr const char* kButtonChildName = "buttonChild";
    static constexpr int kSeparatorRowKind = 3;

    // The scene is not retained.
    explicit BaseMenu(BaseScene* scene);
    ~BaseMenu() override;
    bool init() override;

    virtual void OnClickHandler(unsigned long tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                                cocos2d::Event* event, cocos2d::MenuItem* item);
    virtual cocos2d::Size GetPopupSize();
    // After the rows are added: builds the menu, lays it out and starts listening.
    virtual void CreateMenu();
    virtual void PlaceChildObjects();
    virtual void AddMenuItems();
    // Two one-point lines: a shadow-tinted one, then one in the image's own colour.
    virtual void AddItemSeperator(std::string image);

    void callbackfunc(AppWillEnterForegroundEvent* event);

    cocos2d::Menu* getMenu() const { return menu; }

protected:
    cocos2d::Menu* menu = nullptr;
    int rowWidth = 0;
    int leftMargin = 0;
    int topY = 0;
    float totalHeight = 0;
    int separatorHeight = 1;
    bool touchStarted = false;
    bool touchMoved = false;
    cocos2d::Node* highlighted = nullptr;
    BaseScene* scene = nullptr;
    cocos2d::Vector<cocos2d::Sprite*> rowSprites;
    cocos2d::Vector<cocos2d::MenuItem*> items;

private:
    bool onRowTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onRowTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onRowTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void placeShadowFrame();
    // Row k's rectangle in world space: its background's box within its item.
    cocos2d::Rect rowRect(ssize_t k) const;
    // Row k's button when the world point lies in it, else null.
    cocos2d::Node* buttonAt(ssize_t k, const cocos2d::Vec2& point) const;
    void logPurchaseClick(const CurrencyConfig::CurrencyItemConfig& record);

    bool subscribed = false;
};
