#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The out-of-coins popup: the player lacks coins for a pack or a new word offer. Yes closes it at once
// and opens the coin shop, which returns to the current state on back; no zooms it away. It takes one
// answer.
class GetCoins : public cocos2d::Layer, public IMenuCallback {
public:
    static GetCoins* create();
    ~GetCoins() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    YesNoPopup* getPopupBuilder() const { return _popupBuilder.get(); }

private:
    std::unique_ptr<YesNoPopup> _popupBuilder;
    bool _answered = false;
};
