/*
 * Builds the introduction from a dimming layer, a framed popup, a sticker and a button, then waits
 * for one of two exits. The header's option button leads to OnClickHandler, which just removes the
 * layer; the green button leads to onShowMeTouch, which records the sale as seen and switches the
 * board to the coin shop. Both exits share the closing flag, so whichever comes first wins and the
 * other does nothing.
 */
#include "SalesIntroductionPopup.h"

#include <new>
#include <string>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "SalesManager.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"
#include "game/ui/_multiLineItemText.h"

namespace {

// An alpha of 125 out of 255 lets about half of the screen behind show through.
const cocos2d::Color4B kSalesIntroDim(1, 21, 37, 125);

_textProperties SalesIntroStyle(int size, const cocos2d::Color3B& color) {
    return _textProperties(Fonts::GOTHAM_BLACK, size, color);
}

}  // namespace

// Returns an autoreleased layer, or null when init fails; the caller must add it to a parent to
// keep it. Deleting a half-built layer also releases the children it already holds.
SalesIntroductionPopup* SalesIntroductionPopup::create() {
    auto* layer = new (std::nothrow) SalesIntroductionPopup();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Defined here, where Popup is a complete type, because the header only declares it and the
// unique_ptr must be able to delete it.
SalesIntroductionPopup::~SalesIntroductionPopup() = default;

bool SalesIntroductionPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    popup = std::make_unique<Popup>(this, this);
    _textProperties title = SalesIntroStyle(8, cocos2d::Color3B::WHITE);
    // The tag is kept because OnClickHandler recognises the header by it.
    headerTag = popup->AddHeaderWithTextAndOptions(
        "36x96_dark_orange.png", "36x96_dark_orange_left.png",
        LocalizationManager::GetInstance()->GetLanguageString("sales.header"), title, "",
        "button_close_up.png", kClipTop, cocos2d::Color3B::WHITE);
    popup->AddHeaderItemSeperator("left_stretcher.png", cocos2d::Color3B::WHITE);
    _multiLineItemText texts;
    texts.line1 = "get";
    texts.line1Style = SalesIntroStyle(7, cocos2d::Color3B::ORANGE);
    // The percentage is read once, while the popup is built: a setting of 20 shows as "20 %", and
    // a later change of the settings does not alter an open popup.
    texts.line2 = std::to_string(SalesManager::GetInstance()->GetSalesPercentage()) + " %";
    texts.line2Style = SalesIntroStyle(12, cocos2d::Color3B::GREEN);
    texts.line3 = "coins on every \n  purchase, hurry!";
    texts.line3Style = SalesIntroStyle(7, cocos2d::Color3B::ORANGE);
    popup->AddItemWithMultiTextAndIcons("MenuItem.png", texts, "coins.png", "", "", kClipNone,
                                        cocos2d::Color3B::WHITE, false, false,
                                        cocos2d::ui::Widget::TextureResType::PLIST, false);
    popup->AddEmptyItem("MenuItem.png", kClipBottom, false);
    // The header and items are added before this call, and GetPopup is asked for the node after
    // it.
    popup->CreatePopup();

    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    addChild(cocos2d::LayerColor::create(kSalesIntroDim, window.width, window.height), 0);
    addChild(popup->GetPopup(), 1, "popup");
    addSticker();
    addShowMeButton();
    // The button is required, since without it the sale could not be opened from here. The sticker
    // is decoration, and the popup does without it.
    return showMeButton != nullptr;
}

void SalesIntroductionPopup::addSticker() {
    cocos2d::Sprite* sticker = cocos2d::Sprite::createWithSpriteFrameName("saleSticker.png");
    if (!sticker) return;
    const cocos2d::Size size = sticker->getContentSize();
    cocos2d::Label* promo = cocos2d::Label::createWithTTF("Promo", Fonts::GOTHAM_BLACK, 7);
    if (promo) {
        // A child's position counts from the sprite's lower left corner, so half the size is its
        // centre.
        promo->setPosition(size.width / 2, size.height / 2);
        sticker->addChild(promo);
    }
    const cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const cocos2d::Size visible = director->getVisibleSize();
    // Placed as a share of the visible area: with an origin of (0, 0) and 480 by 320 visible, the
    // sticker sits at (48, 256).
    sticker->setPosition(origin.x + 0.1f * visible.width, origin.y + 0.8f * visible.height);
    addChild(sticker, 2);
}

void SalesIntroductionPopup::addShowMeButton() {
    CustomButton* button =
        CustomButton::create("button_green_small.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    if (!button) return;
    button->setTitleText("show me");
    button->setTitleFontName(Fonts::GOTHAM_BLACK);
    const cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const cocos2d::Size visible = director->getVisibleSize();
    button->setPosition(cocos2d::Vec2(origin.x + visible.width / 2, origin.y + visible.height / 2));
    button->addTouchEventListener([this](cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
        onShowMeTouch(sender, type);
    });
    addChild(button, 2);
    // Set only once the button is in the layer; init takes a null here as failure.
    showMeButton = button;
}

void SalesIntroductionPopup::OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch*,
                                            cocos2d::Event*) {
    if (tag != headerTag || action != kActionOptionButton || closing) return;
    // Closed without a look: the introduction is offered again on the next visit.
    closing = true;
    removeFromParentAndCleanup(true);
}

void SalesIntroductionPopup::onShowMeTouch(cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
    // Pressing, dragging and a cancelled touch pass through here too; only a finger lifted on the
    // button counts.
    if (type != cocos2d::ui::Widget::TouchEventType::ENDED || closing) return;
    closing = true;
    // The sale is marked seen before the board changes state, so code run by that change already
    // finds the introduction used up.
    SalesManager::GetInstance()->UpdateSalesSeen();
    // The layer goes with its last reference: nothing of it is touched after the removal.
    retain();
    removeFromParentAndCleanup(true);
    // Without a gameboard model the popup still closes and the sale still counts as seen, but no
    // shop opens.
    if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(GameboardModel::STATE_COIN_SHOP, true, true);
    // Balances the retain above. The layer is freed when the pool is next drained, after the touch
    // callback of its own child button has returned.
    autorelease();
}
