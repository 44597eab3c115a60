#pragma once

#include <functional>
#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// Asks whether the player gives up the current guess. Yes tells the opener (with this popup), closes
// at once and posts "GameboardNotification_Pass"; no tells the opener (with null) and zooms away. The
// popup takes one answer: taps while it zooms away do nothing.
class GiveUp : public cocos2d::Layer, public IMenuCallback {
public:
    static GiveUp* create();
    ~GiveUp() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void SetCallback(std::function<void(void*)> callback) { _callback = std::move(callback); }
    YesNoPopup* getPopupBuilder() const { return _popupBuilder.get(); }

private:
    std::unique_ptr<YesNoPopup> _popupBuilder;
    std::function<void(void*)> _callback;
    bool _answered = false;
};
