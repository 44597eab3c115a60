/*
 * Builds a modal message on a Popup row builder and closes it when its okay row is touched. Show
 * creates the layer and hands it to ModalPopupFrame; init adds the rows from top to bottom, has
 * the builder create them and then frames the result. The tag returned for the okay row is kept,
 * and OnClickHandler compares incoming clicks with it.
 */
#include "AdsTurnedOffPopup.h"

#include <new>

#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "ModalPopupFrame.h"
#include "XTracker.h"
#include "game/ui/Popup.h"
#include "game/ui/_textProperties.h"

namespace {

_textProperties AdsOffStyle(const std::string& font, int size, const cocos2d::Color3B& color) {
    return _textProperties(font, size, color);
}

}  // namespace

void AdsTurnedOffPopup::Show(const std::string& title, const std::string& message) {
    ModalPopupFrame::ShowOnScene(create(title, message));
}

AdsTurnedOffPopup* AdsTurnedOffPopup::create(const std::string& title, const std::string& message) {
    // Until autorelease the object belongs to this function alone, so a failed init has to delete
    // it; deleting null does nothing.
    auto* layer = new (std::nothrow) AdsTurnedOffPopup();
    if (layer != nullptr && layer->init(title, message)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Defined here because the header only forward-declares Popup, and unique_ptr needs the whole type
// to delete it.
AdsTurnedOffPopup::~AdsTurnedOffPopup() = default;

bool AdsTurnedOffPopup::init(const std::string& title, const std::string& message) {
    if (!cocos2d::Layer::init()) return false;
    _popup = std::make_unique<Popup>(this, this);
    ModalPopupFrame::RaiseStart(*_popup);
    const cocos2d::Color3B white = cocos2d::Color3B::WHITE;
    _textProperties header = AdsOffStyle(Fonts::GOTHAM_BLACK, 10, white);
    _popup->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", title, header, kClipTop, white);
    cocos2d::Sprite* icon = cocos2d::Sprite::createWithSpriteFrameName("no_ads_icon_popup.png");
    if (icon != nullptr) {
        icon->setAnchorPoint(cocos2d::Vec2(0.4f, 0.5f));
        _popup->AddNodeItem("MenuItem.png", icon, kClipNone, cocos2d::Vec2::ANCHOR_MIDDLE, white, false);
    }
    _textProperties text = AdsOffStyle(Fonts::GOTHAM_BLACK, 6, cocos2d::Color3B::GRAY);
    _popup->AddWrapText("MenuItem.png", message, text, kClipNone, white, false, 0);
    _popup->AddItemSeperator("left_stretcher.png", cocos2d::Color3B(DisplaySettings::ColorDividerShadow));
    _textProperties okay =
        AdsOffStyle(Fonts::GOTHAM_BLACK, 10, cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
    _okayTag = _popup->AddItemWithText(
        "MenuItem.png", LocalizationManager::GetInstance()->GetLanguageString("message_box.okay"), okay,
        kClipBottom, white, true);
    _popup->CreatePopup();
    _popup->GetPopup()->setContentSize(_popup->GetPopupSize());
    ModalPopupFrame::Frame(*this, *_popup);
    return true;
}

void AdsTurnedOffPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    // After the first accepted click _closing drops further ones, so the close is counted and
    // carried out once.
    if (tag != _okayTag || _closing) return;
    _closing = true;
    XTracker::GetTracker()->LogCount("yon_qst", "ads_turned_off_popup", "closed");
    // The layer goes with its last reference once the builder's touch handling has returned.
    retain();
    // With the parent's reference as the only one, the count is 2 after retain, 1 after removal,
    // and 0 when the autorelease pool is drained.
    removeFromParentAndCleanup(true);
    autorelease();
}
