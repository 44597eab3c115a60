#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"
#include "ui/Widget.h"

class Popup;

// The coin sale's introduction over the main screen: how much more the coins give, a sticker and a
// "show me" button that opens the coin shop. Closing it keeps the introduction for the next visit;
// "show me" marks it seen for the run and stamps the sale as seen in the player's record.
class SalesIntroductionPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static SalesIntroductionPopup* create();
    ~SalesIntroductionPopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    cocos2d::Node* getShowMeButton() const { return showMeButton; }
    int getHeaderTag() const { return headerTag; }

private:
    void addSticker();
    void addShowMeButton();
    void onShowMeTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);

    std::unique_ptr<Popup> popup;
    cocos2d::Node* showMeButton = nullptr;
    int headerTag = -1;
    bool closing = false;
};
