/*
 * Opens an InputDialog over the running scene and turns its outcome into a MessageSendEvent fired
 * through EventManager. The dialog calls back through the singleton, so no state about the open
 * dialog is kept here.
 */
#include "InputDialogManager.h"

#include "2d/Scene.h"
#include "EventManager.h"
#include "InputDialog.h"
#include "MessageSendEvent.h"
#include "base/Director.h"

namespace {
// Above every popup of the boards (error dialog and spinner use 10).
constexpr int kDialogZOrder = 20;

// Constructing a std::string from a null pointer is undefined, so null becomes "".
std::string orEmpty(const char* text) {
    return text ? text : "";
}
}  // namespace

InputDialogManager* InputDialogManager::GetInstance() {
    static InputDialogManager* instance = new InputDialogManager();
    return instance;
}

void InputDialogManager::ShowInputDialog(const char* title, const char* message, const char* prefill,
                                         const char* confirm, const char* cancel, bool editMode) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    // With no running scene nothing is shown, and no event follows.
    if (!scene) return;
    InputDialog* dialog = InputDialog::create(orEmpty(title), orEmpty(message), orEmpty(prefill),
                                              orEmpty(confirm), orEmpty(cancel), editMode);
    if (dialog) scene->addChild(dialog, kDialogZOrder);
}

void InputDialogManager::onOKButtonCallback(const std::string& text) {
    MessageSendEvent event(text);
    EventManager::GetInstance()->FireEvent(&event);
}

void InputDialogManager::onCancelButtonCallback() {
    // Confirming an empty field fires the same event, so a listener cannot tell the two apart.
    MessageSendEvent event("");
    EventManager::GetInstance()->FireEvent(&event);
}
