#pragma once

#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// Base of the account popups: a layer that owns its row builder and, once the rows are in, shows a
// window-sized dimming layer with the dialog over it.
class AccountPopupLayer : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr const char* kPopupName = "ACCOUNT_POPUP";

    ~AccountPopupLayer() override;
    Popup* GetBuilder() const { return _builder; }
    // The text of an edit row of the dialog.
    std::string GetEditText(int tag) const;

protected:
    // Makes the builder; its top lowered by the share of the visible height given.
    void MakeBuilder(float lowerTopByShare);
    // Builds the dialog and adds the dimming layer and the dialog node under the name.
    void Finish(const std::string& name = kPopupName);
    // Raises the dialog, already on this layer, so that a low window shows its last rows.
    static void KeepInWindow(cocos2d::Node* dialog);

    Popup* _builder = nullptr;
};
