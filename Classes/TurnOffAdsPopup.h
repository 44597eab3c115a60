#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The turn-off-ads offer over the main screen: a header with a free badge and a close button, and one
// row that opens the turn-off-ads screen with the number of friends still needed. Every showing is
// counted for the offer's policy. Modal: touches outside its rows reach nothing.
class TurnOffAdsPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr int kZOrder = 10;
    static constexpr int kTag = 10;

    static void Show();
    static TurnOffAdsPopup* create();
    ~TurnOffAdsPopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int GetHeaderTag() const { return _headerTag; }
    int GetRowTag() const { return _rowTag; }

private:
    std::unique_ptr<Popup> _popup;
    int _headerTag = 0;
    int _rowTag = 0;
    bool _closing = false;
};
