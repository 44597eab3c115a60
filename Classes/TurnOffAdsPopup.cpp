/*
 * Builds the turn-off-ads offer as a modal layer and answers its taps. init adds the header and
 * the row and keeps the tag returned for each; OnClickHandler compares an incoming tag with these
 * two to tell closing from accepting. Either answer is counted by the tracker and takes the layer
 * off its parent, and accepting first moves the game board model to its no-ads state.
 */
#include "TurnOffAdsPopup.h"

#include <new>

#include "DisplaySettings.h"
#include "Fonts.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "ModalPopupFrame.h"
#include "XTracker.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/IconProperties_t.h"
#include "game/ui/Popup.h"
#include "game/ui/_multiLineItemText.h"

namespace {

// The free badge sits at this share of the popup's width, half way up the header: the header builder
// takes the picture's place as shares of its width and height, not as points.
const cocos2d::Vec2 kFreeBadgePlace(0.23f, 0.5f);

_textProperties OfferStyle(const std::string& font, int size, const cocos2d::Color4B& color) {
    return _textProperties(font, size, cocos2d::Color3B(color));
}

}  // namespace

void TurnOffAdsPopup::Show() {
    ModalPopupFrame::ShowOnScene(create());
}

TurnOffAdsPopup* TurnOffAdsPopup::create() {
    // Only a layer whose init succeeded goes to the autorelease pool; one that failed is deleted
    // here, and the caller gets null.
    auto* layer = new (std::nothrow) TurnOffAdsPopup();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Defaulted here rather than in the header, because deleting the unique_ptr needs the full Popup
// type, which the header only declares.
TurnOffAdsPopup::~TurnOffAdsPopup() = default;

bool TurnOffAdsPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    _popup = std::make_unique<Popup>(this, this);
    ModalPopupFrame::RaiseStart(*_popup);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    const cocos2d::Color3B white = cocos2d::Color3B::WHITE;
    _textProperties header(Fonts::GOTHAM_BLACK, 11, white);
    header.shadowEnabled = true;
    header.shadowColor = DisplaySettings::ColorBlack;
    _headerTag = _popup->AddHeaderWithTextAndImage(
        "36x96_blue.png", "36x96_blue_left.png", texts->GetLanguageString("invite.title_turn_off_ads"),
        header, "free_label.png", "button_close_up.png", kClipTop, white, kFreeBadgePlace);
    _multiLineItemText lines;
    lines.line1 = texts->GetLanguageString("find_friends_menu.title");
    lines.line1Style = OfferStyle(Fonts::GOTHAM_BLACK, 10, DisplaySettings::ColorDefaultGray);
    lines.line2 = InviteManager::GetInstance()->GetTurnOffAdsMenuMessage();
    lines.line2Style = OfferStyle(Fonts::GOTHAMNARROW_MEDIUM, 6, DisplaySettings::ColorLightGray);
    lines.line3Style = lines.line2Style;
    _rowTag = _popup->AddItemWithMultiTextAndIcons("MenuItem.png", lines, "no_ads_icon_menu.png", "",
                                                   "carat.png", kClipBottom, white, true, true,
                                                   cocos2d::ui::Widget::TextureResType::PLIST, false);
    _popup->CreatePopup();
    ModalPopupFrame::Frame(*this, *_popup);
    // Counted in init and not in Show, so a layer made directly through create counts as a showing
    // too.
    InviteManager::GetInstance()->OnTurnOffAdsPopupShown();
    return true;
}

void TurnOffAdsPopup::OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch*,
                                     cocos2d::Event*) {
    // The first accepted tap sets this flag, so further taps on a layer that is already leaving
    // log no second event and do not set the state again.
    if (_closing) return;
    const char* event = nullptr;
    if (tag == _headerTag && action == kActionOptionButton) event = "close";
    // The row answers to any action, the header only to its option button. Zero is the tag's value
    // before init fills it, so it never counts as the row.
    if (tag == _rowTag && _rowTag != 0) event = "click";
    if (event == nullptr) return;
    _closing = true;
    // Removal drops the parent's reference while this handler is still running. The extra
    // reference keeps the layer and its popup alive until the autorelease below gives it back,
    // after the handler has returned.
    retain();
    if (tag == _rowTag) {
        Model::sharedModel()
            ->get<GameboardModel>(Model::GAMEBOARD)
            ->setState(GameboardModel::STATE_NO_ADS, true, true);
    }
    XTracker::GetTracker()->LogCount("turn_off_ads", "pop_up", event, "main_menu");
    removeFromParentAndCleanup(true);
    autorelease();
}
