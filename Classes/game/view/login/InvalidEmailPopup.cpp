/*
 * Shows a title, one message and one button in the middle of the screen, and removes itself when
 * the button is tapped. init builds the rows, centres the result and puts a touch-swallowing
 * dimmer with it; SetMessageText may change the message before or after that. _message holds the
 * text at all times, while _label exists only once init has made it.
 */
#include "game/view/login/InvalidEmailPopup.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/Popup.h"
#include "game/view/login/AccountPopups.h"

InvalidEmailPopup* InvalidEmailPopup::create() {
    auto* popup = new (std::nothrow) InvalidEmailPopup();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool InvalidEmailPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    MakeBuilder(0);
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    _textProperties title(Fonts::GOTHAM_BLACK, 11, cocos2d::Color3B::WHITE);
    _builder->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png",
                                          AccountPopups::Text("errors.default.title"), title, "", "",
                                          kClipTop, cocos2d::Color3B::WHITE);
    // A message set before init is kept; an empty one falls back to this default, which is what
    // create() shows until SetMessageText is called.
    if (_message.empty()) _message = AccountPopups::Text("errors.password_mismatch.message");
    _label = cocos2d::Label::createWithTTF(_message, Fonts::GOTHAMNARROW_BOLD, 6.5f, cocos2d::Size::ZERO,
                                           cocos2d::TextHAlignment::CENTER);
    if (_label == nullptr) return false;
    // Long messages wrap here. The limit is 1.5 DoubleMarginX narrower than the holder below,
    // which leaves 0.75 DoubleMarginX free on either side of a full line.
    _label->setMaxLineWidth(visible.width - 2.5f * DisplaySettings::DoubleMarginX);
    _label->setTextColor(DisplaySettings::ColorDefaultGray);
    auto* holder = cocos2d::Node::create();
    holder->setContentSize(
        cocos2d::Size(visible.width - DisplaySettings::DoubleMarginX, DisplaySettings::MenuHeight));
    // The row places the holder by its middle, as it does the label inside it.
    holder->setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
    _label->setPosition(holder->getContentSize().width / 2, holder->getContentSize().height / 2);
    holder->addChild(_label);
    _builder->AddNodeItem("left_stretcher.png", holder, kClipNone, cocos2d::Vec2(0.5f, 0.5f),
                          cocos2d::Color3B(DisplaySettings::ColorErrorYellow), false);
    _builder->AddItemSeperator("left_stretcher.png", cocos2d::Color3B::WHITE);
    _textProperties button(Fonts::GOTHAM_BLACK, 10, cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
    _buttonTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("errors.default.button"),
                                           button, kClipBottom, cocos2d::Color3B::WHITE, true);
    _builder->CreatePopup();
    cocos2d::Node* node = _builder->GetPopup();
    const float height = _builder->GetPopupSize().height;
    // A centred popup has its top at half the screen plus half its own height. With a visible
    // height of 480, a popup height of 100 and a begin top of 400, that is 290, so the node moves
    // down by 110.
    node->setPositionY(node->getPositionY() -
                       std::fabs(_builder->GetBeginTopPos() - (visible.height / 2 + height / 2)));
    cocos2d::LayerColor* dimmer = AccountPopups::AddDimmer(this);
    auto* swallow = cocos2d::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from listeners below the
    // dimmer. The callback must be set before the listener is registered, because cocos2d rejects
    // a one-by-one listener without it.
    swallow->onTouchBegan = [](cocos2d::Touch*, cocos2d::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, dimmer);
    addChild(node, 1, kPopupName);
    return true;
}

void InvalidEmailPopup::SetMessageText(const std::string& text) {
    _message = text;
    if (_label != nullptr) _label->setString(text);
}

void InvalidEmailPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    if (tag != _buttonTag) return;
    // Removal may drop the last reference to this popup, so no member may be used after this call.
    AccountPopups::RemoveSafely(this);
}
