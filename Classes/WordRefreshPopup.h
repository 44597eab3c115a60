#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// Asks whether to pay coins for a new offer of words. Yes hands the purchase to the currency manager,
// which spends and has the offer renewed; the popup itself spends nothing. Each popup answers once.
class WordRefreshPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static const int EVENT_WORD_REFRESH;
    static const int NORMAL_WORD_REFRESH;

    static WordRefreshPopup* create(int type);
    ~WordRefreshPopup() override;

    using cocos2d::Layer::init;
    virtual bool init(int type);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getRefreshType() const { return _refreshType; }
    YesNoPopup* getBuilder() const { return _popup.get(); }

private:
    void close();

    int _refreshType = 0;
    // Set by the first button: the zoom-out still shows the buttons, and a second tap must not buy again.
    bool _answered = false;
    std::unique_ptr<YesNoPopup> _popup;
};
