/*
 * Builds a small modal popup from a reward name and an amount, and removes it when its one row is
 * clicked. The init method fills a popup builder with a header and the okay row, lets it create
 * the menu, then puts that menu above a dimming layer. The row's tag is kept so that the click
 * handler, which the builder calls, can tell the row from other items.
 */
#include "AdColonyRewardPopUp.h"

#include <cmath>
#include <new>

#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/Popup.h"
#include "game/ui/_multiLineItemText.h"

using namespace cocos2d;

namespace {

constexpr float kAdRewardPopUpY = -80;

// Drops the alpha, because the text styles take a colour without one.
Color3B adRewardRgb(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

}  // namespace

AdColonyRewardPopUp* AdColonyRewardPopUp::create(const std::string& rewardName, int amount) {
    // The object is handed to the autorelease pool once init succeeds; the caller must add it to a
    // parent or retain it to keep it. A failed init deletes it and yields null.
    auto* popup = new (std::nothrow) AdColonyRewardPopUp();
    if (popup != nullptr && popup->init(rewardName, amount)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

AdColonyRewardPopUp::~AdColonyRewardPopUp() = default;

bool AdColonyRewardPopUp::init(const std::string& rewardName, int amount) {
    if (!Layer::init()) return false;
    _rewardName = rewardName;
    _amount = amount;
    _popup = std::make_unique<Popup>(this, this);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    const bool bombs = rewardName == "bombs";
    _multiLineItemText header;
    header.line1 =
        texts->GetLanguageString(bombs ? "rewards_popup.title_bombs" : "rewards_popup.title_coins");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, adRewardRgb(DisplaySettings::ColorWhite));
    header.line1Style.shadowEnabled = true;
    // The placeholder name has to match the one inside the chosen text, so both depend on the same
    // flag.
    header.line2 = texts->FormatString(
        texts->GetLanguageString(bombs ? "rewards_popup.message_bombs" : "rewards_popup.message_coins"),
        bombs ? "bombs_count" : "coins_count", amount);
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 8, Color3B::WHITE);
    header.line2Style.shadowEnabled = true;
    _popup->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                       header, kClipTop, Color3B::WHITE, true);
    _textProperties okay(Fonts::GOTHAM_BLACK, 10, adRewardRgb(DisplaySettings::ColorSkyBlue));
    _okayTag = _popup->AddItemWithText("MenuItem.png", texts->GetLanguageString("drawing_sent_menu.okay"),
                                       okay, kClipBottom, Color3B::WHITE, true);
    _popup->CreatePopup();
    Menu* node = _popup->GetPopup();
    Size size = _popup->GetPopupSize();
    // The builder's size can be not-a-number, which would spoil the layout. The fallback is the
    // full width and a third of the height: 320 by 480 gives 320 by 160.
    if (std::isnan(size.width) || std::isnan(size.height))
        size = Size(DisplaySettings::VisibleSize.width, DisplaySettings::VisibleSize.height / 3);
    node->setContentSize(size);
    node->setPositionY(kAdRewardPopUpY);
    auto* shade = LayerColor::create(Color4B(1, 21, 37, 125));
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from listeners further down.
    // The menu lies at z-order 1, above this layer, so it is asked first and its row still works.
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    shade->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, shade);
    addChild(shade);
    addChild(node, 1);
    return true;
}

// The builder's handler is still running: the popup stays alive until it returns.
void AdColonyRewardPopUp::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    // Without a parent the popup has already been closed, so a second click does nothing.
    if (tag != _okayTag || getParent() == nullptr) return;
    // Removal may drop the last reference, so this one must be taken first; the autorelease gives
    // it back later.
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
}
