/*
 * Assembles a full-screen layer from a stretched background, a popup list of rows, a column of
 * buttons and a version line, then blocks touches to whatever lies beneath. initWithLayout fixes
 * the order: the rows and buttons must exist before they can be measured, and their total height
 * places the version line. Taps on rows arrive through OnClickHandler and are told apart by the
 * tags stored while the rows were built, while the buttons call their handlers directly. Both
 * paths consult _closing, so a layer that is sliding out no longer reacts.
 */
#include "AboutMenu.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "Game.h"
#include "GameSettings.h"
#include "Links.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "TitledButton.h"
#include "Util.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

namespace {

std::string AboutText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// The social networks' icons are white pictures, and the row builder tints an icon with its row's
// colour: on the white rows they vanished. They take the blue of the header above them.
void TintIcons(Node* node, const std::vector<SpriteFrame*>& frames) {
    // Walks the whole subtree and recognises an icon by the frame it shows, since the popup hands
    // out no pointers to its icon sprites here. A frame the cache doesn't know is null and is
    // skipped, so a missing picture merely stays untinted.
    for (Node* child : node->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite != nullptr && std::any_of(frames.begin(), frames.end(), [sprite](SpriteFrame* frame) {
                return frame != nullptr && sprite->isFrameDisplayed(frame);
            })) {
            sprite->setColor(Color3B(DisplaySettings::ColorBlue));
        }
        TintIcons(child, frames);
    }
}

}  // namespace

// Two-phase creation: the layer joins the autorelease pool only after initWithLayout succeeds, so
// the caller must add it to a parent or retain it. On failure it is deleted here and the caller
// gets null.
AboutMenu* AboutMenu::create(bool qaLayout) {
    auto* made = new (std::nothrow) AboutMenu();
    if (made != nullptr && made->initWithLayout(qaLayout)) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

std::string AboutMenu::FaqAddress() {
    if (LocalNotificationManager::GetFaqEnableLocal() != 0)
        return LocalNotificationManager::GetFaqURL(GameSettings::GetSelectedLocale());
    return LocalNotificationManager::GetFaqURL();
}

AboutMenu::~AboutMenu() {
    // The popup object is not a node and no parent releases it, so the layer owns it. The pointer
    // is still null when Layer::init failed, and deleting null does nothing.
    delete _popup;
}

bool AboutMenu::initWithLayout(bool qaLayout) {
    if (!Layer::init()) return false;
    addBackground();
    addRows();
    const std::vector<CustomButton*> buttons = makeButtons();
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size rows = _popup->GetPopupSize();
    float listHeight = rows.height;
    // The content size ignores scaling, so it is multiplied by the button's scale to get the
    // height on screen.
    for (CustomButton* button : buttons)
        listHeight +=
            DisplaySettings::StackedMenuMarginY + button->getContentSize().height * button->getScaleY();
    // The rows and buttons are one column, a little above the middle of the screen.
    const float top = origin.y + visible.height / 2 + listHeight / 2 + (visible.height - listHeight) / 2 -
                      DisplaySettings::DoubleMarginY;
    // The listHeight terms in top cancel out, so the list hangs DoubleMarginY below the visible
    // area's upper edge however long it is. With a visible height of 480 and a list of 200, 240 +
    // 100 + 140 gives 480 before the margin is taken off.
    _popup->GetPopup()->setPosition(origin.x, top);
    const float x = origin.x + visible.width / 40 + rows.width / 2;
    float y = top - rows.height;
    // y tracks the lower edge of what is already placed. From y = 360, a margin of 5 and a button
    // of 40 move it to 315, and the button is positioned at the middle of its slot, 335.
    for (CustomButton* button : buttons) {
        const float height = button->getContentSize().height * button->getScaleY();
        y -= DisplaySettings::StackedMenuMarginY + height;
        button->setPosition(Vec2(x, y + height / 2));
        // Hidden buttons are still added and still counted in listHeight, so the QA version line
        // is placed as if they were showing.
        button->setVisible(!qaLayout);
        addChild(button, 1);
    }
    addVersionLine(listHeight, qaLayout);
    swallowTouches();
    return true;
}

void AboutMenu::addBackground() {
    Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png");
    if (background == nullptr) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    background->setAnchorPoint(Vec2::ZERO);
    // The two axes are scaled separately, so the picture covers the visible area exactly, even if
    // that changes its proportions. With the anchor at the lower left corner, the visible origin
    // is the right position for it.
    background->setScale(visible.width / background->getContentSize().width,
                         visible.height / background->getContentSize().height);
    background->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(background);
}

void AboutMenu::addRows() {
    _popup = new MenuPopup(this, this, Vec2::ZERO);
    _textProperties header(Fonts::GOTHAM_BLACK, 12, Color3B::WHITE);
    _closeTag = _popup->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png",
                                                    AboutText("about_screen.follow_us"), header, "",
                                                    "button_close_up.png", kClipTop, Color3B::WHITE);
    _popup->AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);
    // The grey of the popups' texts: the lighter grey was 2.4:1 on the white rows.
    _textProperties social(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B(DisplaySettings::ColorDefaultGray));
    _firstSocialTag = _popup->AddItemWithTextAndIcons(
        "MenuItem.png", AboutText("about_screen.follow_us_twitter"), "", social, "button_icon_twitter.png",
        "", kClipNone, Color3B::WHITE, true);
    _popup->AddItemSeperator("left_stretcher.png", Color3B(DisplaySettings::ColorDividerShadow));
    _secondSocialTag = _popup->AddItemWithTextAndIcons(
        "MenuItem.png", AboutText("about_screen.like_us_facebook"), "", social, "button_icon_facebook.png",
        "", kClipBottom, Color3B::WHITE, true);
    _popup->CreatePopup();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Tinting searches the finished node tree, so it has to follow the adding of the rows and
    // CreatePopup.
    TintIcons(_popup->GetPopup(), {frames->getSpriteFrameByName("button_icon_twitter.png"),
                                   frames->getSpriteFrameByName("button_icon_facebook.png")});
    addChild(_popup->GetPopup(), 1);
}

std::vector<CustomButton*> AboutMenu::makeButtons() {
    const std::pair<const char*, void (AboutMenu::*)(Ref*)> buttons[] = {
        {"about_screen.faq", &AboutMenu::OnFaqClicked},
        {"about_screen.privacy_button", &AboutMenu::OnPricvacyClicked},
        {"about_screen.tos_button", &AboutMenu::OnTosClicked}};
    std::vector<CustomButton*> made;
    // The table's order is the order on screen, from top to bottom. The init-capture copies the
    // member pointer into the lambda, because a structured binding can't be captured by its plain
    // name before C++20.
    for (const auto& [key, action] : buttons) {
        CustomButton* button = TitledButton::Make(AboutText(key), DisplaySettings::MenuWidth,
                                                  [this, action = action] { (this->*action)(this); });
        // A button that couldn't be made is left out, and the layout closes the gap because it
        // measures just what is returned.
        if (button != nullptr) made.push_back(button);
    }
    return made;
}

void AboutMenu::addVersionLine(float listHeight, bool qaLayout) {
    _versionText =
        DisplaySettings::BuildInfo + " (" + Game::GetAppVersion() + " " + GameSettings::GetSKU() + ")";
    if (qaLayout) _versionText += "\n" + Game::kd_debug_ts_print();
    Label* line = Label::createWithTTF(_versionText, Fonts::GOTHAMNARROW_MEDIUM, 6.5f);
    if (line == nullptr) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    line->setTextColor(Color4B::WHITE);
    line->setHorizontalAlignment(TextHAlignment::CENTER);
    // Both positions depend on the height the list leaves free. With 480 visible and a list of
    // 280, the free 200 puts the QA text at 200 and the normal line at 50 above the origin.
    const float y =
        qaLayout ? origin.y + visible.height - listHeight : origin.y + (visible.height - listHeight) * 0.25f;
    line->setPosition(origin.x + visible.width / 2, y);
    addChild(line, 1);
}

void AboutMenu::swallowTouches() {
    auto* listener = EventListenerTouchOneByOne::create();
    // Scene graph priority offers a touch to nodes drawn above the layer first, so the rows and
    // buttons still work. What they don't take is claimed here and goes no further.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void AboutMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (_closing) return;
    // Closing needs the header's option button as well as its tag; the social rows react to
    // whatever action is reported for them.
    if (action == kActionOptionButton && tag == _closeTag) return close();
    if (tag == _firstSocialTag) return Util::OpenWebPage(TwitterURL);
    if (tag == _secondSocialTag) Util::OpenWebPage(FacebookURL);
}

void AboutMenu::close() {
    // Set before the slide starts, so a second tap can't queue another slide and removal. The
    // removal comes last in the sequence because it may destroy the layer, whereas the banner is
    // requested at once, while the layer is still moving.
    _closing = true;
    const float width = Director::getInstance()->getVisibleSize().width;
    runAction(Sequence::create(MoveBy::create(DisplaySettings::PopupZoomDuration, Vec2(-width, 0)),
                               CallFunc::create([this] { removeFromParentAndCleanup(true); }), nullptr));
    AdManager::ShowBanner();
}

void AboutMenu::OnFaqClicked(Ref*) {
    // The buttons can still be touched during the slide out, hence the test here and in the two
    // handlers below.
    if (!_closing) Util::OpenWebPage(FaqAddress());
}

void AboutMenu::OnPricvacyClicked(Ref*) {
    if (!_closing) Util::OpenWebPage(PrivacyPolicyURL);
}

void AboutMenu::OnTosClicked(Ref*) {
    if (!_closing) Util::OpenWebPage(TermsOfServiceURL);
}
