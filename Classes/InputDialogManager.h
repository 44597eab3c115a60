#pragma once

#include <string>

// One line of text asked of the player. There is no native alert on this platform: the dialog is an
// in-game modal (InputDialog) over the running scene. The answer comes back as MessageSendEvent: the
// text on confirm, "" on cancel.
class InputDialogManager {
public:
    static InputDialogManager* GetInstance();

    // The prefill is the field's placeholder; in edit mode it is also the field's text.
    void ShowInputDialog(const char* title, const char* message, const char* prefill, const char* confirm,
                         const char* cancel, bool editMode);
    void onOKButtonCallback(const std::string& text);
    void onCancelButtonCallback();

private:
    InputDialogManager() = default;
};
