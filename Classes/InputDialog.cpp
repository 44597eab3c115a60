/*
 * Builds the modal text dialog out of popup rows and turns a button tap into one call on
 * InputDialogManager. initDialog adds the rows, keeps the tags of the edit field and the button
 * row, and lays the popup over a dimmed layer that catches touches. OnClickHandler later uses
 * those tags to recognise the buttons and to fetch the typed text before the dialog is removed.
 */
#include "InputDialog.h"

#include <new>

#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "Fonts.h"
#include "InputDialogManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/RefHold.h"
#include "game/ui/Popup.h"

namespace {
const cocos2d::Color4B kDim(1, 21, 37, 125);
// These match the numeric value of the action a button row reports: 0 for the left button, 1 for
// the right.
constexpr int kCancelCell = 0;
constexpr int kConfirmCell = 1;
}  // namespace

// The returned dialog is autoreleased, so the caller has to add it to a parent or retain it to
// keep it. Null means that allocation or initialisation failed.
InputDialog* InputDialog::create(const std::string& title, const std::string& message,
                                 const std::string& prefill, const std::string& confirm,
                                 const std::string& cancel, bool editMode) {
    auto* dialog = new (std::nothrow) InputDialog();
    if (dialog && dialog->initDialog(title, message, prefill, confirm, cancel, editMode)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

// Defined here, where Popup is a complete type, as the unique_ptr member needs for deletion.
InputDialog::~InputDialog() = default;

bool InputDialog::initDialog(const std::string& title, const std::string& message, const std::string& prefill,
                             const std::string& confirm, const std::string& cancel, bool editMode) {
    if (!cocos2d::Layer::init()) return false;
    popup = std::make_unique<Popup>(this, this);
    _textProperties titleStyle(Fonts::GOTHAM_BLACK, 8, cocos2d::Color3B::WHITE);
    _textProperties textStyle(Fonts::GOTHAMNARROW_MEDIUM, 7, cocos2d::Color3B(77, 76, 76));
    // The first row takes the top clip. Without a title there is no header row, and the message
    // takes that clip instead.
    if (!title.empty()) {
        popup->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", title, titleStyle, kClipTop,
                                  cocos2d::Color3B::WHITE);
    }
    popup->AddText("MenuItem.png", message, textStyle, title.empty() ? kClipTop : kClipNone,
                   cocos2d::Color3B::WHITE, false, 1);
    editTag = popup->AddEditControl("MenuItem.png", "", prefill, textStyle, kClipNone,
                                    cocos2d::ui::EditBox::InputMode::SINGLE_LINE, cocos2d::Color3B::WHITE,
                                    cocos2d::Color3B::WHITE, false, 1, kPaddingCentre);
    if (editMode) popup->SetEditText(editTag, prefill);
    buttonsTag = popup->AddItemWithButtonsLeftRight(
        "MenuItem.png", cancel, confirm, kClipBottom, cocos2d::Color4B(77, 76, 76, 255),
        cocos2d::Color4B(77, 76, 76, 255), 8, 8, Fonts::GOTHAM_BLACK, Fonts::GOTHAM_BLACK,
        cocos2d::Color3B::WHITE);
    popup->CreatePopup();
    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    // Modal: a tap outside the dialog reaches nothing under it.
    auto* dim = cocos2d::LayerColor::create(kDim, window.width, window.height);
    auto* swallow = cocos2d::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and only a claimed touch is swallowed. Listeners in scene
    // graph order are asked from front to back, so the popup at order 1 comes before this layer at
    // 0.
    swallow->onTouchBegan = [](cocos2d::Touch*, cocos2d::Event*) { return true; };
    dim->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, dim);
    addChild(dim, 0);
    addChild(popup->GetPopup(), 1);
    return true;
}

void InputDialog::OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    if (tag != buttonsTag) return;
    const int cell = static_cast<int>(action);
    if (cell != kCancelCell && cell != kConfirmCell) return;
    // Read while the dialog is still in the scene and its edit field intact.
    const std::string text = popup->GetEditText(editTag);
    // Closed before the answer goes out, so that a screen reacting to it sees no dialog.
    cocos2d::RefHold self(this);
    // The parent's reference may be the last one, hence the hold taken just before: the rest of
    // this method still runs inside the dialog.
    removeFromParentAndCleanup(true);
    if (cell == kConfirmCell) {
        InputDialogManager::GetInstance()->onOKButtonCallback(text);
        return;
    }
    InputDialogManager::GetInstance()->onCancelButtonCallback();
}
