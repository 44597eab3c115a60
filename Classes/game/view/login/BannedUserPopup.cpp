/*
 * Builds a one-row popup under a header, with two messages and a customer-care line, and puts it
 * over the running scene. The constructor adds the rows, CreatePopup turns them into a menu with a
 * touch listener, and ShowOnRunningScene ties the builder's lifetime to that menu and adds both
 * dimmer and menu to the scene. Taps on the link are found by the listener, not by the menu's
 * click callback.
 */
#include "game/view/login/BannedUserPopup.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "Links.h"
#include "Util.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/PopupRowPieces.h"
#include "game/view/login/AccountPopups.h"

namespace {

// Keeps the popup's builder alive as long as its menu is in the scene.
class BannedPopupKeeper : public cocos2d::Ref {
public:
    // Takes ownership of the popup, which is deleted together with the keeper.
    explicit BannedPopupKeeper(BannedUserPopup* popup) : _popup(popup) {}

private:
    std::unique_ptr<BannedUserPopup> _popup;
};

// A wrap width of 0 leaves the text on its own line breaks. Returns null when the label cannot be
// made, which callers must check.
cocos2d::Label* BannedLabel(const char* key, const cocos2d::Color3B& colour, float wrapWidth) {
    cocos2d::Label* label =
        cocos2d::Label::createWithTTF(AccountPopups::Text(key), Fonts::GOTHAMNARROW_MEDIUM, 5,
                                      cocos2d::Size::ZERO, cocos2d::TextHAlignment::CENTER);
    if (label == nullptr) return nullptr;
    label->setTextColor(cocos2d::Color4B(colour.r, colour.g, colour.b, 255));
    if (wrapWidth > 0) label->setMaxLineWidth(wrapWidth);
    return label;
}

}  // namespace

// One shared instance, made on the first call and returned by reference, so a function set here
// applies to the next tap, even with the popup already open.
BannedUserPopup::Links& BannedUserPopup::GetLinks() {
    static Links links;
    return links;
}

BannedUserPopup::BannedUserPopup() : Popup(nullptr, nullptr) {
    // The Popup base is constructed before the IMenuCallback base, so the callback is set here,
    // before the first row is added.
    m_callback = this;
    _textProperties header(Fonts::GOTHAM_BLACK, 8, cocos2d::Color3B::WHITE);
    AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", AccountPopups::Text("banned_screen.header"),
                       header, kClipTop, cocos2d::Color3B::WHITE);
    AddHeaderItemSeperator("left_stretcher.png", cocos2d::Color3B::WHITE);
    AddItemWithBlockedInfo();
}

int BannedUserPopup::AddItemWithBlockedInfo() {
    const float inner = static_cast<float>(GetInnerWidth());
    cocos2d::Label* first = BannedLabel("banned_screen.message1", cocos2d::Color3B::BLACK,
                                        inner - 2 * DisplaySettings::DoubleMarginX);
    cocos2d::Label* second = BannedLabel("banned_screen.message2", cocos2d::Color3B::BLACK, inner);
    cocos2d::Label* care = BannedLabel("banned_screen.customer_care", cocos2d::Color3B::BLUE, 0);
    // The labels are autoreleased, so leaving early needs no clean-up. The link pointer stays
    // null, a case that OnTouchDown handles.
    if (first == nullptr || second == nullptr || care == nullptr) return -1;
    const float careHeight = care->getContentSize().height;
    const float firstHeight = first->getContentSize().height;
    const float secondHeight = second->getContentSize().height;
    // The lines stand two link heights apart, below a top margin: the row is at least as tall as they
    // need with a margin under the link, so that the link is never cut by the row's rounded bottom.
    const float laidOut = DisplaySettings::DoubleMarginX + firstHeight + 2 * careHeight + secondHeight / 2 +
                          2 * careHeight + careHeight / 2 + DisplaySettings::DoubleMarginY;
    // The larger of two estimates wins. With text heights of 20, 10 and 6 and both margins at 4,
    // the plain sum gives 48 but the layout needs 4 + 20 + 12 + 5 + 12 + 3 + 4 = 60, so the row is
    // 60 high.
    const int height = std::max(
        static_cast<int>(firstHeight + secondHeight + careHeight + 3 * DisplaySettings::DoubleMarginY),
        static_cast<int>(std::ceil(laidOut)));
    // Places the top half a row above the middle of the visible area: with origin 0, visible
    // height 200 and a row of 60, it is 130.
    SetBeginTopPos(static_cast<int>(m_visibleOrigin.y + m_visibleSize.height / 2 + height / 2.0f));
    cocos2d::Sprite* background = PopupRowPieces::LoadImage("MenuItem.png");
    if (background == nullptr) return -1;
    // The row spans the popup as its header does; the texts wrap at the narrower inner width.
    const float rowWidth = static_cast<float>(GetPopupWidth());
    PopupRowPieces::SetTextureRect(background, rowWidth, static_cast<float>(height));
    background->setAnchorPoint(cocos2d::Vec2::ZERO);
    SetRowType(background, 4);
    cocos2d::MenuItem* row = MakeRowItem(background, kClipBottom, false);
    if (row == nullptr) return -1;
    row->setAnchorPoint(cocos2d::Vec2::ZERO);
    first->setPosition(rowWidth / 2, height - DisplaySettings::DoubleMarginX - firstHeight / 2);
    // Each label is placed from the bounding box of the one above, so the three positions must be
    // set in this order.
    second->setPosition(rowWidth / 2, first->getBoundingBox().getMinY() - 2 * careHeight);
    care->setPosition(rowWidth / 2, second->getBoundingBox().getMinY() - 2 * careHeight);
    row->addChild(first);
    row->addChild(second);
    row->addChild(care);
    // A borrowed pointer: the row owns the label as its child.
    _customerCare = care;
    AddRow(background, row);
    const int tag = NextTag();
    // The tag itself is stored in the pointer, which must never be dereferenced or freed.
    row->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(tag)));
    return tag;
}

void BannedUserPopup::CreatePopup() {
    m_menu = cocos2d::Menu::createWithArray(m_rowItems);
    m_menu->setPosition(cocos2d::Vec2::ZERO);
    PlaceChildObjects();
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambda holds a bare pointer to the popup, so the popup must live as long as the menu the
    // listener is bound to. Swallowing takes effect because OnTouchDown returns true on every
    // path.
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event*) { return OnTouchDown(touch); };
    cocos2d::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                   m_menu);
}

bool BannedUserPopup::OnTouchDown(cocos2d::Touch* touch) {
    // Without its row the popup has no link: the touch is still taken and opens nothing.
    if (_customerCare == nullptr || _customerCare->getParent() == nullptr) return true;
    // The label's bounding box is in its parent's coordinates, so the touch is converted to that
    // space before the two are compared.
    const cocos2d::Vec2 point = _customerCare->getParent()->convertToNodeSpace(touch->getLocation());
    if (!_customerCare->getBoundingBox().containsPoint(point)) return true;
    const Links& links = GetLinks();
    Util::OpenWebPage(links.helpCentreURL ? links.helpCentreURL(GameSettings::GetSelectedLocale())
                                          : std::string(HelpCentreURL));
    return true;
}

void BannedUserPopup::OnClickHandler(int, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {}

void BannedUserPopup::ShowOnRunningScene() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildByName(kName) != nullptr) return;
    auto* popup = new BannedUserPopup();
    popup->CreatePopup();
    cocos2d::Menu* menu = popup->GetPopup();
    auto* keeper = new BannedPopupKeeper(popup);
    // The menu retains the keeper and the release below drops the creator's reference: the count
    // goes from 1 to 2 and back to 1. The menu is then the sole owner, and its end deletes the
    // keeper and with it the popup.
    menu->setUserObject(keeper);
    keeper->release();
    const cocos2d::Size size = cocos2d::Director::getInstance()->getWinSize();
    auto* dimmer = cocos2d::LayerColor::create(cocos2d::Color4B(1, 21, 37, 125), size.width, size.height);
    // Dimmer and menu share a z-order, and equal ones draw in the order added, so the dimmer must
    // go in first. Their tag is 4, not the 10 of the account popups, so a hand-over between those
    // leaves them alone.
    scene->addChild(dimmer, kZOrder, kTag);
    scene->addChild(menu, kZOrder, kTag);
    // This name is what the check at the top looks for, so a second call finds the menu and
    // returns.
    menu->setName(kName);
}
