/*
 * Builds a question panel with two buttons over a dimming layer and zooms it in. The layer hands
 * itself to the builder as the receiver of clicks; a yes or no is passed to the stored function
 * first, and then the panel shrinks and the whole layer is removed. The builder is kept for the
 * layer's lifetime and deleted with it.
 */
#include "DeleteConfirmationPopup.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "game/ui/YesNoPopup.h"

USING_NS_CC;

namespace {

_textProperties Shadowed(const std::string& font, int size, const Color3B& colour) {
    _textProperties style(font, size, colour);
    style.shadowEnabled = true;
    style.shadowColor = Color4B::BLACK;
    return style;
}

}  // namespace

DeleteConfirmationPopup* DeleteConfirmationPopup::create() {
    // The non-throwing new gives null when memory runs out, and the delete below accepts null as
    // well as a half-initialized layer.
    auto* made = new (std::nothrow) DeleteConfirmationPopup();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

DeleteConfirmationPopup::~DeleteConfirmationPopup() {
    delete builder;
}

bool DeleteConfirmationPopup::init() {
    if (!Layer::init()) return false;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    builder = new YesNoPopup(nullptr, this, Vec2::ZERO);
    _multiLineItemText header;
    header.line1 = texts->GetLanguageString("delete_game_menu.title");
    header.line1Style = Shadowed(Fonts::GOTHAM_BLACK, 10, Color3B(DisplaySettings::ColorWhite));
    header.line2 = texts->GetLanguageString("delete_game_menu.message");
    header.line2Style = Shadowed(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B::WHITE);
    // No text is set for a third line; it only gets the style of the second.
    header.line3Style = header.line2Style;
    builder->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "", header,
                                        kClipTop, Color3B::WHITE, false);
    _textProperties button = Shadowed(Fonts::GOTHAM_BLACK, 9, Color3B::WHITE);
    _textProperties yes = button;
    builder->AddItemWithButtonsLeftRight("MenuItem.png", texts->GetLanguageString("yes_no_menu_item.no"),
                                         texts->GetLanguageString("yes_no_menu_item.yes"), button, yes, kClipBottom);
    builder->CreatePopup();
    // An alpha of 125 out of 255 darkens what lies behind by about half. The layer is added at the
    // default order 0, so the panel at order 2 draws above it.
    addChild(LayerColor::create(Color4B(1, 21, 37, 125)));
    Node* node = builder->GetPopup();
    node->setScale(0);
    node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    // OnClickHandler finds the panel again by this name.
    addChild(node, 2, "popup");
    return true;
}

void DeleteConfirmationPopup::OnClickHandler(int, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (action != kActionYes && action != kActionNo) return;
    // The pointer is only a flag: 1 stands for yes and null for no, so the receiver must not
    // dereference it.
    if (callback) callback(action == kActionYes ? reinterpret_cast<void*>(1) : nullptr);
    Node* node = getChildByName("popup");
    auto closeSelf = CallFunc::create([this] { removeFromParentAndCleanup(true); });
    if (node == nullptr) {
        runAction(closeSelf);
        return;
    }
    // The sequence runs on the panel, but its last action removes this layer, so the dimming goes
    // too. The null ends the argument list.
    node->runAction(Sequence::create(ScaleTo::create(DisplaySettings::PopupZoomDuration, 0), closeSelf, nullptr));
}
