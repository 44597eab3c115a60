#pragma once

#include <functional>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The yes/no question asked before a game is deleted from either games-list section. The answer goes
// to the section's function (non-null for yes) when the button is pressed; then the popup zooms out
// and removes itself.
class DeleteConfirmationPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static DeleteConfirmationPopup* create();
    ~DeleteConfirmationPopup() override;

    bool init() override;
    void SetCallback(std::function<void(void*)> callback) { this->callback = std::move(callback); }
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    YesNoPopup* getBuilder() const { return builder; }

private:
    std::function<void(void*)> callback;
    YesNoPopup* builder = nullptr;
};
