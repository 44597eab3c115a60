/*
 * Shows a yes/no question about new words, with the price in its text, and passes a yes on to the
 * currency manager. init builds the buttons and zooms the menu in; OnClickHandler takes the first
 * yes or no, and close zooms out and then removes the layer. The type given to create decides
 * which word list is renewed.
 */
#include "WordRefreshPopup.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "game/ui/YesNoPopup.h"

const int WordRefreshPopup::EVENT_WORD_REFRESH = 11;
const int WordRefreshPopup::NORMAL_WORD_REFRESH = 12;

namespace {

const cocos2d::Color4B kDim(1, 21, 37, 125);
const char* const kPopupName = "popup";
constexpr int kPopupZOrder = 2;

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

_textProperties whiteShadowed(const std::string& font, int size) {
    const cocos2d::Color4B& white = DisplaySettings::ColorWhite;
    _textProperties style(font, size, cocos2d::Color3B(white.r, white.g, white.b));
    style.shadowEnabled = true;
    style.shadowColor = cocos2d::Color4B::BLACK;
    return style;
}

}  // namespace

WordRefreshPopup* WordRefreshPopup::create(int type) {
    auto* popup = new (std::nothrow) WordRefreshPopup();
    if (popup && popup->init(type)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

// Defined here, where YesNoPopup is a complete type: the header merely declares it, and unique_ptr
// needs the full type to delete it.
WordRefreshPopup::~WordRefreshPopup() = default;

bool WordRefreshPopup::init(int type) {
    if (!cocos2d::Layer::init()) return false;
    _refreshType = type;
    _popup = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);

    _multiLineItemText texts;
    texts.line1 = text("refresh_words_menu.title");
    texts.line1Style = whiteShadowed(Fonts::GOTHAM_BLACK, 10);
    // The price is read once, while the popup is being built; the text does not follow a later
    // change.
    texts.line2 = LocalizationManager::GetInstance()->FormatString(
        text("refresh_words_menu.message"), "coins_count", CurrencyManager::GetInstance()->GetWordRefreshPrice());
    texts.line2Style = whiteShadowed(Fonts::GOTHAMNARROW_BOOK, 6);
    texts.line3Style = whiteShadowed(Fonts::GOTHAMNARROW_BOOK, 6);
    _popup->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "", texts,
                                       kClipTop, cocos2d::Color3B::WHITE, false);

    _textProperties label = whiteShadowed(Fonts::GOTHAM_BLACK, 9);
    _popup->AddItemWithButtonsLeftRight("MenuItem.png", text("yes_no_menu_item.no"), text("yes_no_menu_item.yes"),
                                        label, label, kClipBottom);
    _popup->CreatePopup();

    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    // Added at z order 0, so the dimming lies under the menu at kPopupZOrder.
    addChild(cocos2d::LayerColor::create(kDim, window.width, window.height));
    cocos2d::Menu* menu = _popup->GetPopup();
    // Starts at nothing so that the action below can grow the menu to full size.
    menu->setScale(0);
    menu->runAction(cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    // The name is how close finds the menu again.
    addChild(menu, kPopupZOrder, kPopupName);
    return true;
}

void WordRefreshPopup::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    // Other actions are dropped before _answered is set, so a tap elsewhere does not use up the
    // one answer.
    if (action != kActionYes && action != kActionNo) return;
    if (_answered) return;
    _answered = true;
    if (action == kActionYes) {
        // A type that is neither of the two buys nothing, but the popup still closes.
        if (_refreshType == NORMAL_WORD_REFRESH) {
            CurrencyManager::GetInstance()->RefreshWordList(true, CurrencyManager::kNormalWordList);
        } else if (_refreshType == EVENT_WORD_REFRESH) {
            CurrencyManager::GetInstance()->RefreshWordList(true, CurrencyManager::kEventWordList);
        }
    }
    close();
}

void WordRefreshPopup::close() {
    cocos2d::Node* menu = getChildByName(kPopupName);
    if (menu == nullptr) return;
    // The layer is removed as the last step of the sequence; removed at once, it would take the
    // menu away before the zoom-out could be seen.
    menu->runAction(cocos2d::Sequence::create(cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
                                              cocos2d::CallFunc::create([this] { removeFromParentAndCleanup(true); }),
                                              nullptr));
}
