/*
 * Puts a two-button choice over the running scene and hands the player's answer to a callback at
 * most once. Show builds the layer through create and init, a tap arrives in OnClickHandler, and
 * Close hides the layer at once but destroys it on a later scheduler pass. The static alreadyShown
 * flag spans that whole life, from init to the destructor, so a Show made from inside the callback
 * still finds it set and does nothing.
 */
#include "SocialSharePopup.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/ui/YesNoPopup.h"

USING_NS_CC;

bool SocialSharePopup::alreadyShown = false;

void SocialSharePopup::Show(Callback callback) {
    // A refused call drops its callback without an answer, both here and when no scene is running.
    if (alreadyShown) return;
    Scene* running = Director::getInstance()->getRunningScene();
    if (running == nullptr) return;
    if (SocialSharePopup* popup = create(std::move(callback))) running->addChild(popup, kZOrder, kTag);
}

SocialSharePopup* SocialSharePopup::create(Callback callback) {
    auto* made = new (std::nothrow) SocialSharePopup();
    if (made != nullptr && made->init(std::move(callback))) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// Defined here because the unique_ptr member needs the complete YesNoPopup to delete it.
SocialSharePopup::~SocialSharePopup() {
    alreadyShown = false;
}

bool SocialSharePopup::init(Callback callback) {
    if (!Layer::init()) return false;
    alreadyShown = true;
    _callback = std::move(callback);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    _builder = std::make_unique<YesNoPopup>(nullptr, this, Vec2::ZERO);
    _multiLineItemText header;
    header.line1 = texts->GetLanguageString("share_feature.native.share_popup_title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    header.line1Style.shadowEnabled = true;
    header.line1Style.shadowColor = Color4B::BLACK;
    header.line2 = texts->GetLanguageString("share_feature.native.share_popup_message");
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 6, Color3B::WHITE);
    header.line3Style = header.line2Style;
    _builder->AddHeaderWithMultilineTextAndIcons("36x96_blue.png", "36x96_blue_left.png", "",
                                                 "button_close_up.png", header, Vec2(0.03f, 0.5f),
                                                 Vec2(0.97f, 0.5f), kClipTop, Color3B::WHITE);
    _textProperties button(Fonts::GOTHAM_BLACK, 7, Color3B::WHITE);
    _textProperties more = button;
    _builder->AddItemWithButtonsLeftRight("MenuItem.png", "facebook",
                                          texts->GetLanguageString("share_feature.native.more"), button, more,
                                          kClipBottom);
    _builder->CreatePopup();
    const Size window = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(1, 21, 37, 125), window.width, window.height));
    Node* node = _builder->GetPopup();
    node->setScale(0);
    node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    addChild(node, 2, "popup");
    return true;
}

void SocialSharePopup::OnClickHandler(int, _typeofSubMenuItemAction action, Touch*, Event*) {
    // The hidden layer lives on until the scheduler runs, so a second tap in that gap must not
    // answer again.
    if (_answered) return;
    _answered = true;
    // Copied first: the popup goes away after this tap.
    const Callback callback = _callback;
    Close();
    if (!callback) return;
    // The "facebook" button arrives as kActionNo and gives 1, "more" arrives as kActionYes and
    // gives 2, and any other action, such as the close icon, gives 0.
    if (action == kActionNo) return callback(kSelectionSocialPost);
    if (action == kActionYes) return callback(kSelectionShareSheet);
    callback(kSelectionNone);
}

void SocialSharePopup::Close() {
    // Gone from sight and from its tag at once; taken away on the next frame, never inside the tap
    // that closes it.
    setVisible(false);
    setTag(-1);
    // The extra reference keeps the layer alive until the queued function has run, even if its
    // scene drops it first; the release there pairs with it.
    retain();
    Director::getInstance()->getScheduler()->performFunctionInCocosThread([this] {
        removeFromParentAndCleanup(true);
        release();
    });
}
