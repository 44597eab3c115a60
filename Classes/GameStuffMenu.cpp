/*
 * Builds a card of tappable rows with MenuPopup and turns a tap into a change of game state or a
 * share dialog. Refresh does the building, both for the first card from init and for later
 * replacements. Each row method stores the tag that the builder returns, and OnClickHandler finds
 * the tapped row by comparing tags, so tags and card must come from the same build. The builder of
 * a replaced card is parked in _retired until DropRetired frees it.
 */
#include "GameStuffMenu.h"

#include <new>

#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "ExperimentManager.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "SocialShareHelper.h"
#include "XTracker.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/IconProperties_t.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/_multiLineItemText.h"

namespace {

// Spelled out: a copy of the engine's white made before that constant is set would be black.
const cocos2d::Color3B kGameStuffWhite(255, 255, 255);

std::string GameStuffText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// No text is set for a third line, but its style is filled from the second so that it does not
// keep a default look.
_multiLineItemText GameStuffLines(const std::string& title, const std::string& subtitle) {
    _multiLineItemText lines;
    lines.line1 = title;
    lines.line1Style =
        _textProperties(Fonts::GOTHAM_BLACK, 10, cocos2d::Color3B(DisplaySettings::ColorDefaultGray));
    lines.line2 = subtitle;
    lines.line2Style =
        _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, cocos2d::Color3B(DisplaySettings::ColorLightGray));
    lines.line3Style = lines.line2Style;
    return lines;
}

// The model is used without a null check, so the gameboard model must be available by the time a
// row can be tapped.
void GameStuffGoTo(GameboardModel::State state) {
    Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD)->setState(state, true, true);
}

}  // namespace

// The nothrow form of new gives null instead of throwing, and deleting null is harmless, so both
// kinds of failure share the exit below. On success the autorelease pool holds the reference, and
// a caller who wants to keep the layer must add it to a parent or retain it.
GameStuffMenu* GameStuffMenu::create() {
    auto* made = new (std::nothrow) GameStuffMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// Defined here, where MenuPopup is a complete type: the header only declares that class, and
// unique_ptr needs the full type to delete it.
GameStuffMenu::~GameStuffMenu() = default;

bool GameStuffMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    Refresh();
    return true;
}

// The order matters: the old card leaves the tree first, the tags are cleared, the rows are added
// from top to bottom, and only then is the card created, added and measured.
void GameStuffMenu::Refresh() {
    if (_popup != nullptr) {
        // With cleanup: the old card's touch handling must not outlive it.
        if (cocos2d::Menu* old = _popup->GetPopup()) old->removeFromParentAndCleanup(true);
        _retired = std::move(_popup);
        // A delay of 0 means the next scheduler update, after the current touch has been dealt
        // with. While this layer is not running its schedules are paused, and the builder is
        // simply held longer.
        scheduleOnce(CC_SCHEDULE_SELECTOR(GameStuffMenu::DropRetired), 0);
    }
    // A row may be left out of this build, and its tag must not keep the number from the last one.
    // For a guest _findFriendsTag stays 0, which OnClickHandler turns away.
    _findFriendsTag = 0;
    _inviteTag = 0;
    _shopTag = 0;
    const int reward = InviteManager::GetInstance()->GetRewardValue();
    _popup = std::make_unique<MenuPopup>(this, this, cocos2d::Vec2::ZERO);
    _textProperties header(Fonts::GOTHAM_BLACK, 10, cocos2d::Color3B::WHITE);
    _popup->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", GameStuffText("main_menu.game_stuff"),
                               header, kClipTop, kGameStuffWhite);
    _popup->AddHeaderItemSeperator("left_stretcher.png", kGameStuffWhite);
    if (!GameSettings::IsGuest()) AddFindFriendsRow();
    _popup->AddItemSeperator("left_stretcher.png", kGameStuffWhite);
    // Either row stores its tag in _inviteTag, so the click handler has to ask the same question
    // again to know which action is meant.
    if (InviteManager::IsTurnOffAdsExperimentEnabled()) {
        AddTurnOffAdsRow();
    } else {
        AddInviteRow(reward);
    }
    _popup->AddItemSeperator("left_stretcher.png", kGameStuffWhite);
    AddShopRow();
    _popup->CreatePopup();
    addChild(_popup->GetPopup(), 1);
    // Takes over the card's size, so that whoever places this layer can measure it like the card
    // itself.
    setContentSize(_popup->GetPopupSize());
}

void GameStuffMenu::DropRetired(float) {
    _retired.reset();
}

void GameStuffMenu::AddFindFriendsRow() {
    _findFriendsTag = _popup->AddItemWithMultiTextAndIcons(
        "MenuItem.png",
        GameStuffLines(GameStuffText("find_friends_menu.facebook"), GameStuffText("find_friends_menu.tip_2")),
        "button_icon_facebook.png", "", "carat.png", kClipNone, kGameStuffWhite, true, false,
        cocos2d::ui::Widget::TextureResType::PLIST, false);
}

void GameStuffMenu::AddTurnOffAdsRow() {
    // The title's wording is an experiment's: its first variants keep the plain invite title.
    const int titleVariant =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_TURN_OFF_ADS_TEXT);
    // Variants 0 and 1 show the plain title; from 2 upwards the title speaks of turning off ads.
    // The subtitle does not depend on the variant.
    _multiLineItemText lines = GameStuffLines(
        GameStuffText(titleVariant < 2 ? "find_friends_menu.title" : "invite.title_turn_off_ads"),
        InviteManager::GetInstance()->GetTurnOffAdsMenuMessage());
    IconProperties_t left;
    left.name = "no_ads_icon_menu.png";
    left.anchor = cocos2d::Vec2::ANCHOR_MIDDLE_LEFT;
    left.position =
        cocos2d::Vec2(0.9f * DisplaySettings::DoubleMarginX, 0.6f * DisplaySettings::MenuActionButtonHeight);
    IconProperties_t right;
    right.name = "free_label.png";
    right.anchor = cocos2d::Vec2::ANCHOR_MIDDLE_LEFT;
    right.attachToTitle = true;
    _inviteTag = _popup->AddItemWithMultiTextAndIcons("MenuItem.png", lines, left, right, true, kClipNone,
                                                      kGameStuffWhite, true);
}

// One test decides both subtitle and icon, so they cannot disagree: a reward of 0 gives the plain
// tip and no icon name, a reward of 50 puts 50 in place of "coin_reward" and asks for the coin
// image.
void GameStuffMenu::AddInviteRow(int reward) {
    const std::string subtitle = reward < 1
                                     ? GameStuffText("find_friends_menu.tip")
                                     : LocalizationManager::GetInstance()->FormatString(
                                           GameStuffText("find_friends_menu.reward"), "coin_reward", reward);
    _inviteTag = _popup->AddItemWithMultiTextAndIcons(
        "MenuItem.png", GameStuffLines(GameStuffText("find_friends_menu.title"), subtitle),
        "button_icon_invite_friend.png", reward < 1 ? "" : "show_coin_image", "carat.png", kClipNone,
        kGameStuffWhite, true, false, cocos2d::ui::Widget::TextureResType::PLIST, false);
}

void GameStuffMenu::AddShopRow() {
    _shopTag = _popup->AddItemWithMultiTextAndIcons(
        "MenuItem.png", GameStuffLines(GameStuffText("main_menu.shop"), GameStuffText("shop_menu.menu_sub")),
        "button_orange_shop.png", "", "carat.png", kClipBottom, kGameStuffWhite, true, false,
        cocos2d::ui::Widget::TextureResType::PLIST, false);
}

void GameStuffMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    XTracker* tracker = XTracker::GetTracker();
    // 0 marks a row that was not built. Without this test a tap with tag 0 would match the friends
    // row that a guest does not have.
    if (tag == 0) return;
    if (tag == _findFriendsTag) {
        tracker->LogCount("flows", "main_menu", "facebook", "facebook", "clicked");
        return GameStuffGoTo(GameboardModel::STATE_FB_INVITE);
    }
    // Must come before the plain invite test below, which compares the same tag and would
    // otherwise take the tap.
    if (tag == _inviteTag && InviteManager::IsTurnOffAdsExperimentEnabled()) {
        tracker->LogCount("turn_off_ads", "invite", "click", "find_friends");
        return GameStuffGoTo(GameboardModel::STATE_NO_ADS);
    }
    if (tag == _inviteTag) {
        tracker->LogCount("native_share", "invite", "click", "find_friends");
        return SocialShareHelper::DoSocialShare(SocialShareInvite, nullptr);
    }
    // A tag that matches none of the rows falls through and does nothing.
    if (tag == _shopTag) {
        tracker->LogCount("flows", "main_menu", "shop", "click");
        GameStuffGoTo(GameboardModel::STATE_BOMB_SHOP);
    }
}
