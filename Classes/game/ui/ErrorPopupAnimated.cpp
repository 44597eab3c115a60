/*
 * Wraps the base dialog in a zoom. ShowErrorMessage goes straight to create and
 * startAnimationShow, past the queue, yet Present still takes the shared flag, so plain requests
 * made meanwhile wait. A tap zooms the menu out first, and only then does Close run the completion
 * and free the flag.
 */
#include "game/ui/ErrorPopupAnimated.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "base/Director.h"
#include "game/ui/Popup.h"

using namespace cocos2d;

void ErrorPopupAnimated::ShowErrorMessage(std::string key, std::function<void(void*)> completion) {
    ErrorPopupAnimated* dialog = create(std::move(key), std::move(completion));
    if (dialog) dialog->startAnimationShow();
}

ErrorPopupAnimated* ErrorPopupAnimated::create(std::string key, std::function<void(void*)> completion) {
    auto* dialog = new ErrorPopupAnimated();
    dialog->m_type = EP_Standard;
    if (!dialog->init(std::move(key), std::move(completion))) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

void ErrorPopupAnimated::startAnimationShow() {
    Menu* menu = m_builder->GetPopup();
    // Scaled to nothing before the dialog enters the scene, so that the rows are not drawn at full
    // size before the zoom starts.
    menu->setScale(0);
    Present();
    menu->runAction(Sequence::create(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1), nullptr));
}

void ErrorPopupAnimated::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    if (tag != m_buttonTag) return;
    Menu* menu = m_builder->GetPopup();
    // The zoom stops with the dialog if it is discarded meanwhile, and Close then never runs.
    menu->runAction(
        Sequence::create(TargetedAction::create(menu, ScaleTo::create(DisplaySettings::PopupZoomDuration, 0)),
                         CallFunc::create([this] { Close(); }), nullptr));
}
