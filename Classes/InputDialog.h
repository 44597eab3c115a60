#pragma once

#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The text input dialog of this platform: a modal popup with a title, a message, one edit field of at
// most 100 characters, and cancel and confirm buttons. Either button closes it and reports to
// InputDialogManager.
class InputDialog : public cocos2d::Layer, public IMenuCallback {
public:
    static InputDialog* create(const std::string& title, const std::string& message,
                               const std::string& prefill, const std::string& confirm,
                               const std::string& cancel, bool editMode);
    ~InputDialog() override;

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    Popup* getPopupBuilder() const { return popup.get(); }
    int getEditTag() const { return editTag; }
    int getButtonsTag() const { return buttonsTag; }

private:
    bool initDialog(const std::string& title, const std::string& message, const std::string& prefill,
                    const std::string& confirm, const std::string& cancel, bool editMode);

    std::unique_ptr<Popup> popup;
    int editTag = 0;
    int buttonsTag = 0;
};
