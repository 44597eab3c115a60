#pragma once

#include <functional>
#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The out-of-bombs popup: the player wants a bomb, or a special category that costs bombs, and has too
// few. Either answer first tells the opener (with null); yes then opens the bomb shop and closes at
// once, marking the board underneath to resume after the shop unless the word choice is current; no
// zooms it away. It takes one answer.
class BuyBomb : public cocos2d::Layer, public IMenuCallback {
public:
    static BuyBomb* create();
    ~BuyBomb() override;

    bool init() override;
    void SetCallback(std::function<void(void*)> callback) { _callback = std::move(callback); }
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    YesNoPopup* getPopupBuilder() const { return _popupBuilder.get(); }

private:
    void openBombShop();

    std::unique_ptr<YesNoPopup> _popupBuilder;
    std::function<void(void*)> _callback;
    bool _answered = false;
};
