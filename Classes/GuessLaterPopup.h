#pragma once

#include <functional>
#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class GameData;
class YesNoPopup;

// Asks whether the player leaves the board to guess later. Either answer tells the opener once, with
// null. Yes closes at once, puts the game's pending guess-track player back, clears the active game,
// ends the active random game and posts "GameboardNotification_GuessLater"; no zooms away. The popup
// takes one answer: taps while it zooms away do nothing.
class GuessLaterPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static GuessLaterPopup* create();
    ~GuessLaterPopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void SetCallback(std::function<void(void*)> callback) { _callback = std::move(callback); }
    YesNoPopup* getPopupBuilder() const { return _popupBuilder.get(); }

private:
    void tellOpener();

    std::unique_ptr<YesNoPopup> _popupBuilder;
    std::function<void(void*)> _callback;
    bool _answered = false;
};
