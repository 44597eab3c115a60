/*
 * Lays the screen out once in init, then on each appearance picks one of two modes from the login
 * state and refreshes the figures. The visible nodes hang from _background, which sits at the
 * visible origin, so positions below it leave that origin out. One touch listener on the bottom
 * bar serves the buttons of both modes through ButtonAt. A send copies the chosen names to
 * _sentNames and raises _inviteOut; the result handler lowers it and, on success, merges those
 * names into _invitedNames, which the shared friend list then leaves out. The logout handler stays
 * registered from init to destruction, the other handlers only between appearing and disappearing.
 */
#include "NoAdsScreen.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FBFriendMenuItem.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "InviteFriendsWithInviteIdsResultEvent.h"
#include "InviteManager.h"
#include "InvitedFriendsJoinedEvent.h"
#include "LocalizationManager.h"
#include "LogoutEvent.h"
#include "MFSView.h"
#include "NoAdsEndingTimeUpdatedEvent.h"
#include "NoAdsProgressBar.h"
#include "SocialShareHelper.h"
#include "SoundManager.h"
#include "TitleBar.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "ui/Scale9Sprite.h"
#include "ui/Widget.h"

namespace {

constexpr float kNoAdsPanelHeight = 76;
constexpr float kNoAdsBarHeight = 14;
// Negative spacing makes neighbouring fragments overlap by 4 units instead of leaving a gap.
constexpr float kNoAdsBarSpacing = -4;
// The experiment value that gives each milestone its own coin reward; with any other value they
// share the fixed one.
constexpr int kNoAdsVaryingMode = 2;
// Cap insets of the arrow frames: only the part from x 16 to 19 stretches, so the two ends keep
// their shape at any fragment width.
const cocos2d::Rect kNoAdsArrowInsets(16, 0, 3, 55);

std::string NoAdsText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Fills one named placeholder per call, so a text with several is passed through once for each.
template <class T>
std::string NoAdsFill(const std::string& text, const char* name, const T& value) {
    return LocalizationManager::GetInstance()->FormatString(text, name, value);
}

// A missing frame gives an empty sprite instead of null, because the callers position the button
// and add children without a check.
cocos2d::ui::Scale9Sprite* NoAdsButton(const cocos2d::Size& size) {
    auto* button = cocos2d::ui::Scale9Sprite::createWithSpriteFrameName("bluebutton2.png");
    if (button == nullptr) button = cocos2d::ui::Scale9Sprite::create();
    button->setScale9Enabled(true);
    button->setContentSize(size);
    return button;
}

cocos2d::Label* NoAdsButtonLabel(const std::string& text, int size, const cocos2d::Size& box) {
    cocos2d::Label* label =
        cocos2d::Label::createWithTTF(text, Fonts::GOTHAM_BLACK, static_cast<float>(size));
    // createWithTTF returns null when the font cannot be loaded; the system font keeps the button
    // readable and the calls below valid.
    if (label == nullptr) label = cocos2d::Label::createWithSystemFont(text, Fonts::GOTHAM_BLACK, size);
    label->enableShadow(DisplaySettings::FadeHalfBlack, cocos2d::Size(0, 0.07f), 0);
    // SHRINK scales the text down to the dimensions set next. In a cocos2d label a dimension of 0
    // means no limit, hence the floor of 1 on both sides.
    label->setOverflow(cocos2d::Label::Overflow::SHRINK);
    // At least one line high: a box lower than a line of the text (the invite button's at every
    // window) shrank the one word it holds below its size.
    label->setDimensions(std::max(box.width, 1.0f), std::max({box.height, label->getLineHeight(), 1.0f}));
    return label;
}

// The single space gives the label the height of a line before its real text is known; BuildPanel
// uses that height to stack the labels. With the anchor at zero, a position is the lower left
// corner.
cocos2d::Label* NoAdsTextLabel(int size, const cocos2d::Color4B& colour) {
    cocos2d::Label* label =
        cocos2d::Label::createWithTTF(" ", Fonts::GOTHAMNARROW_MEDIUM, static_cast<float>(size));
    if (label == nullptr) label = cocos2d::Label::createWithSystemFont(" ", Fonts::GOTHAMNARROW_MEDIUM, size);
    label->setTextColor(colour);
    label->setAlignment(cocos2d::TextHAlignment::CENTER, cocos2d::TextVAlignment::CENTER);
    label->setAnchorPoint(cocos2d::Vec2::ZERO);
    return label;
}

GameboardModel* NoAdsBoard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

}  // namespace

// Two-phase creation: a failed init deletes the half-built screen and returns null. On success the
// screen is autoreleased, so the caller must add it to a parent or retain it to keep it.
NoAdsScreen* NoAdsScreen::create() {
    auto* screen = new (std::nothrow) NoAdsScreen();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

// Both groups of handlers are dropped here, since the event manager would otherwise keep callbacks
// into a destroyed object. The shown group is included because the screen can be destroyed without
// disappearing first.
NoAdsScreen::~NoAdsScreen() {
    EventManager::GetInstance()->UnRegisterForEvent(this, &NoAdsScreen::OnLogoutEvent);
    RegisterShownEvents(false);
}

bool NoAdsScreen::init() {
    if (!cocos2d::Layer::init()) return false;
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Size visible = director->getVisibleSize();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    _background =
        cocos2d::LayerColor::create(DisplaySettings::ColorMenuBackground, visible.width, visible.height);
    // From here on the visible origin is accounted for; adding it again to a child would shift
    // that child twice.
    _background->setPosition(origin);
    addChild(_background);
    _titleBar = TitleBar::createBar(TitleBar::DOUBLE);
    _titleBar->ShowBackButton();
    _titleBar->ShowBombs(true, false);
    _titleBar->ShowCoins(true);
    _titleBar->ShowTimer(false);
    _titleBar->SetTimerText("");
    _titleBar->ShowTitleText(NoAdsText("find_friends_menu.title"));
    const float titleHeight = _titleBar->getContentSize().height;
    _titleBar->setPosition(0, visible.height - titleHeight);
    // Order 2 draws the title bar over the panel and the friend list, which are added at order 0.
    // The invite button and the bottom bar use the same order.
    _background->addChild(_titleBar, 2);
    // The order matters: the builders add to _background, BuildPanel needs the title bar's height,
    // and ListenForTouches attaches to the bottom bar that BuildBottomBar creates.
    BuildPanel(visible.width, visible.height, titleHeight);
    BuildInviteButton(visible.width);
    BuildBottomBar(visible.width, visible.height);
    ListenForTouches();
    // Registered for the whole life of the screen, not just while shown, so that a logout made on
    // another screen also clears the invited names.
    EventManager::GetInstance()->RegisterForEvent(this, &NoAdsScreen::OnLogoutEvent);
    return true;
}

// Stacks the panel from the top down: bar, timer icon, days label, progress label. Each position
// is derived from the one above, so changing one height moves all that follow. It also works out
// the space left for the friend list.
void NoAdsScreen::BuildPanel(float width, float height, float titleHeight) {
    const float mX = DisplaySettings::DefaultMarginX;
    const float mY = DisplaySettings::DefaultMarginY;
    auto* panel = cocos2d::ui::Scale9Sprite::createWithSpriteFrameName("bg_rect_white.png");
    if (panel == nullptr) panel = cocos2d::ui::Scale9Sprite::create();
    panel->setScale9Enabled(true);
    panel->setContentSize(cocos2d::Size(width - 2 * mX, kNoAdsPanelHeight));
    panel->setAnchorPoint(cocos2d::Vec2::ZERO);
    const float panelY = height - titleHeight - DisplaySettings::DoubleMarginY - kNoAdsPanelHeight;
    panel->setPosition(mX, panelY);
    _background->addChild(panel);

    // The spacing of 0 passed here is replaced by setSpacingX below. The bar may be null, so
    // UpdateProgressBar checks it again.
    _progressBar =
        NoAdsProgressBar::create("bg_arrow_white.png", "bg_arrow_green.png", kNoAdsArrowInsets,
                                 kNoAdsArrowInsets, cocos2d::Color3B::WHITE, cocos2d::Color3B::WHITE, 0);
    if (_progressBar != nullptr) {
        _progressBar->setContentSize(cocos2d::Size(width - 2 * mX, kNoAdsBarHeight));
        _progressBar->setSpacingX(kNoAdsBarSpacing);
        _progressBar->setAnchorPoint(cocos2d::Vec2::ZERO);
        // Flush with the panel's top edge: 76 - 14 puts its lower edge at 62.
        _progressBar->setPosition(0, kNoAdsPanelHeight - kNoAdsBarHeight);
        panel->addChild(_progressBar, 2);
    }
    _timerIcon = cocos2d::Sprite::createWithSpriteFrameName("timer_large_gray.png");
    if (_timerIcon == nullptr) _timerIcon = cocos2d::Sprite::create();
    _timerIcon->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE_BOTTOM);
    // The icon is anchored at its bottom, so its own height is subtracted too. With a margin of 4
    // and an icon 18 high, iconY is 76 - 14 - 4 - 18 = 40.
    const float iconY = kNoAdsPanelHeight - kNoAdsBarHeight - mY - _timerIcon->getContentSize().height;
    _timerIcon->setPosition(panel->getContentSize().width / 2, iconY);
    panel->addChild(_timerIcon);

    _daysLabel = NoAdsTextLabel(7, DisplaySettings::ColorSolidGray);
    // A height of 0 lets the label grow with its lines, while the fixed width makes it wrap and
    // centre across the panel.
    _daysLabel->setDimensions(panel->getContentSize().width, 0);
    // Only 0.8 of the label's height is subtracted, so its top reaches a little into the margin.
    // Continuing with iconY 40, margin 4 and a label 10 high, daysY is 40 - 4 - 8 = 28 and the
    // label's top is at 38.
    const float daysY = iconY - mY - 0.8f * _daysLabel->getContentSize().height;
    _daysLabel->setPosition(0, daysY);
    panel->addChild(_daysLabel);

    _progressLabel = NoAdsTextLabel(6, DisplaySettings::ColorBlack);
    // A fixed box 20 high: unlike the days label, a long message shrinks here instead of growing
    // out of the panel.
    _progressLabel->setDimensions(width - 2 * mX, 20);
    _progressLabel->setOverflow(cocos2d::Label::Overflow::SHRINK);
    _progressLabel->setPosition(0, daysY - 0.8f * mY - _progressLabel->getContentSize().height);
    panel->addChild(_progressLabel);
    // The height between the bottom bar, which takes a tenth of the screen, and a double margin
    // below the panel. ShowFriendList places the list on top of the bar, so a change to the bar's
    // height must be made here as well.
    _listSize = cocos2d::Size(width, panelY - DisplaySettings::DoubleMarginY - height / 10);
}

// The button is a child of _background, not of the bottom bar, so it can be shown while the bar is
// hidden.
void NoAdsScreen::BuildInviteButton(float width) {
    const float mX = DisplaySettings::DefaultMarginX;
    const float mY = DisplaySettings::DefaultMarginY;
    const cocos2d::Size size(width - 2 * mX, DisplaySettings::FBShareButtonHeight);
    _inviteButton = NoAdsButton(size);
    _inviteButton->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE_BOTTOM);
    _inviteButton->setPosition(width / 2, mY);
    _inviteButtonLabel = NoAdsButtonLabel(NoAdsText("fb_invite_screen.invite"), 10,
                                          cocos2d::Size(size.width - mX - 10, size.height - mY));
    _inviteButtonLabel->setAlignment(cocos2d::TextHAlignment::CENTER, cocos2d::TextVAlignment::CENTER);
    _inviteButtonLabel->setPosition(size.width / 2, size.height / 2);
    _inviteButton->addChild(_inviteButtonLabel);
    _background->addChild(_inviteButton, 2);
}

void NoAdsScreen::BuildBottomBar(float width, float height) {
    const float mX = DisplaySettings::DefaultMarginX;
    const float mY = DisplaySettings::DefaultMarginY;
    _bottomBar = cocos2d::ui::Widget::create();
    _bottomBar->setContentSize(cocos2d::Size(width, height / 10));
    _bottomBar->setAnchorPoint(cocos2d::Vec2::ZERO);
    // The bar must stay unscaled at the zero point of _background: ButtonAt tests the invite
    // button, which lies in _background's space, with a point in the bar's space, and that works
    // only while the two coincide.
    _bottomBar->setPosition(cocos2d::Vec2::ZERO);
    _bottomBarBackground = cocos2d::Sprite::createWithSpriteFrameName("infobar_stretcher.png");
    if (_bottomBarBackground == nullptr) _bottomBarBackground = cocos2d::Sprite::create();
    _bottomBarBackground->setAnchorPoint(cocos2d::Vec2::ZERO);
    const cocos2d::Size stretcher = _bottomBarBackground->getContentSize();
    // Stretches the image over the whole bar; an image 8 wide on a bar 320 wide is scaled by 40.
    // The empty fallback sprite has no size, and the check keeps it from dividing by zero.
    if (stretcher.width > 0 && stretcher.height > 0)
        _bottomBarBackground->setScale(width / stretcher.width, height / 10 / stretcher.height);
    _bottomBar->addChild(_bottomBarBackground);

    const cocos2d::Size size(2 * DisplaySettings::FBShareButtonWidth, DisplaySettings::FBShareButtonHeight);
    _otherPlatformsButton = NoAdsButton(size);
    _otherPlatformsButton->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE_LEFT);
    _otherPlatformsButton->setPosition(mX, height / 20);
    _otherPlatformsLabel = NoAdsButtonLabel(NoAdsText("invite.title_other_platforms"), 7,
                                            cocos2d::Size(size.width - mX - 10, size.height - mY));
    _otherPlatformsLabel->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE_LEFT);
    _otherPlatformsLabel->setAlignment(cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::CENTER);
    _otherPlatformsLabel->setPosition(mX, size.height / 2);
    _otherPlatformsButton->addChild(_otherPlatformsLabel);
    const bool android = GameSettings::GetOS() == GameSettings::OS_ANDROID;
    cocos2d::Sprite* share = cocos2d::Sprite::createWithSpriteFrameName(android ? "share_android_no_bg.png"
                                                                                : "share_ios_no_bg.png");
    // The share icon is optional: without its frame the button keeps just its text.
    if (share != nullptr) {
        share->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE_RIGHT);
        share->setPosition(size.width - mX, size.height / 2);
        _otherPlatformsButton->addChild(share);
    }
    _bottomBar->addChild(_otherPlatformsButton);

    _sendButton = NoAdsButton(size);
    _sendButton->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE_RIGHT);
    _sendButton->setPosition(width - mX, height / 20);
    _sendLabel = NoAdsButtonLabel(NoAdsText("done_drawing_menu.send"), 10,
                                  cocos2d::Size(size.width - mX, size.height - mY));
    _sendLabel->setAlignment(cocos2d::TextHAlignment::CENTER, cocos2d::TextVAlignment::CENTER);
    _sendLabel->setPosition(size.width / 2, size.height / 2);
    _sendButton->addChild(_sendLabel);
    _bottomBar->addChild(_sendButton);
    _background->addChild(_bottomBar, 2);
}

// The listener hangs on the bottom bar but also serves the invite button. Cocos2d delivers touches
// to listeners of invisible nodes too, so it still works while the bar is hidden, and ButtonAt has
// to check visibility itself.
void NoAdsScreen::ListenForTouches() {
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event*) {
        // Returning false lets a touch outside the buttons go on to other listeners, such as those
        // of the friend list. A touch that starts on a button is claimed and swallowed.
        if (ButtonAt(_bottomBar->convertToNodeSpace(touch->getLocation())) == 0) return false;
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
        return true;
    };
    // A press on "send" released over "other platforms" opens the share sheet; one released beside
    // the buttons does nothing and plays no sound.
    listener->onTouchEnded = [this](cocos2d::Touch* touch, cocos2d::Event*) {
        // Only the end point decides which button acts.
        const int button = ButtonAt(_bottomBar->convertToNodeSpace(touch->getLocation()));
        if (button == 0) return;
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
        // Buttons 1 and 2 both lead to the share sheet. The handlers ignore the sender passed to
        // them.
        if (button == 3) return OnSendClicked(this);
        OnInviteClicked(this);
    };
    _bottomBar->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _bottomBar);
}

// The invite button is tested first because it overlaps the area of the bottom bar.
// screenWillAppear shows exactly one of the two, and a hidden one never counts as hit.
int NoAdsScreen::ButtonAt(const cocos2d::Vec2& point) const {
    if (_inviteButton->isVisible() && _inviteButton->getBoundingBox().containsPoint(point)) return 1;
    if (!_bottomBar->isVisible()) return 0;
    if (_otherPlatformsButton->getBoundingBox().containsPoint(point)) return 2;
    if (_sendButton->getBoundingBox().containsPoint(point)) return 3;
    return 0;
}

// Both halves must list the same handlers: one added only to the first would stay registered after
// the screen has disappeared or been destroyed.
void NoAdsScreen::RegisterShownEvents(bool on) {
    EventManager* events = EventManager::GetInstance();
    if (on) {
        events->RegisterForEvent(this, &NoAdsScreen::OnCoinRefreshEvent);
        events->RegisterForEvent(this, &NoAdsScreen::OnBombRefreshEvent);
        events->RegisterForEvent(this, &NoAdsScreen::OnInviteFriendsWithInviteIdsResultEvent);
        events->RegisterForEvent(this, &NoAdsScreen::OnInvitedFriendsJoinedEvent);
        events->RegisterForEvent(this, &NoAdsScreen::OnNoAdsEndingTimeUpdatedEvent);
        return;
    }
    events->UnRegisterForEvent(this, &NoAdsScreen::OnCoinRefreshEvent);
    events->UnRegisterForEvent(this, &NoAdsScreen::OnBombRefreshEvent);
    events->UnRegisterForEvent(this, &NoAdsScreen::OnInviteFriendsWithInviteIdsResultEvent);
    events->UnRegisterForEvent(this, &NoAdsScreen::OnInvitedFriendsJoinedEvent);
    events->UnRegisterForEvent(this, &NoAdsScreen::OnNoAdsEndingTimeUpdatedEvent);
}

void NoAdsScreen::screenWillAppear() {
    // Dropped before they are added, so that appearing twice without disappearing between does not
    // register the handlers twice.
    RegisterShownEvents(false);
    RegisterShownEvents(true);
    const bool social = GameSettings::GetIsLoggedIntoFacebook();
    _inviteButton->setVisible(!social);
    _bottomBar->setVisible(social);
    if (social) {
        ShowFriendList();
    } else if (MFSView* list = MFSView::GetInstance()) {
        // Without a login the shared list is taken off its parent. Passing false for the cleanup
        // keeps its actions, schedules and listeners, so it can be added again later.
        list->removeFromParentAndCleanup(false);
    }
    UpdateTitlaBarTimer();
    UpdateProgressBar();
}

void NoAdsScreen::screenDidDisappear() {
    RegisterShownEvents(false);
    // The list is shared between screens, so ticks left here would still be set wherever it is
    // shown next.
    if (MFSView* list = MFSView::GetInstance()) list->SelectAll(false);
}

// The shared friend picker, adopted into this screen above the bar: invitable friends with check boxes,
// without those already invited.
void NoAdsScreen::ShowFriendList() {
    MFSView* list = MFSView::GetInstance();
    if (list == nullptr) return;
    // A node can have only one parent, so the list must leave the previous one before addChild.
    // When it is already here, the move is skipped.
    if (list->getParent() != _background) {
        list->removeFromParentAndCleanup(false);
        _background->addChild(list);
    }
    list->setPosition(cocos2d::Vec2(0, _bottomBar->getContentSize().height));
    list->setContentSize(_listSize);
    // The mode, filter and exclusions are set again at each appearance, as the shared list may
    // have been configured differently elsewhere in the meantime.
    list->EnableAlphabeticView(false);
    list->EnableMultiSelection(true);
    list->SetTypeOfFriendsListToShow(MFSView::kInvitableFriends);
    list->SetExcludedFriendsByName(_invitedNames);
    list->SetSearchText("");
    list->SetStatusTextOfAllMenuItems(NoAdsText("fb_invite_screen.user_status.invite"));
}

void NoAdsScreen::backButtonHandler(cocos2d::Ref* sender) {
    _titleBar->backButtonCallback(sender);
}

void NoAdsScreen::OnLogoutEvent(LogoutEvent*) {
    // The names belong to the account that logged out; the next appearance passes the empty set to
    // the list, so nobody is left out for the next account.
    _invitedNames.clear();
}

void NoAdsScreen::OnCoinRefreshEvent(TitleBarCoinRefreshEvent*) {
    _titleBar->UpdateCoinsLabel();
}

void NoAdsScreen::OnBombRefreshEvent(TitleBarBombRefreshEvent*) {
    _titleBar->UpdateBombsLabel();
}

// The event only signals a change; the new figures are read from the invite manager.
void NoAdsScreen::OnInvitedFriendsJoinedEvent(InvitedFriendsJoinedEvent*) {
    UpdateProgressBar();
}

void NoAdsScreen::OnNoAdsEndingTimeUpdatedEvent(NoAdsEndingTimeUpdatedEvent*) {
    UpdateTitlaBarTimer();
}

// Refreshes the coins and bombs of the title bar and the days label of the panel; the title bar's
// own timer is hidden in init.
void NoAdsScreen::UpdateTitlaBarTimer() {
    _titleBar->UpdateCoinsLabel();
    _titleBar->UpdateBombsLabel();
    const int days = InviteManager::GetTurnOffAdsDaysRemaining();
    std::string value;
    // Zero and negative counts both show as 0 with the gray icon. Otherwise the icon is blue and
    // the noun follows the number: 1 takes the singular key, 5 the plural.
    if (days <= 0) {
        _timerIcon->setSpriteFrame("timer_large_gray.png");
        value = "0 " + NoAdsText("weekly_challenge.time.days");
    } else {
        _timerIcon->setSpriteFrame("timer_large_blue.png");
        value = std::to_string(days) + " " +
                NoAdsText(days == 1 ? "weekly_challenge.time.day" : "weekly_challenge.time.days");
    }
    _daysLabel->setString(NoAdsFill(NoAdsText("weekly_challenge.menu.header_msg3"), "wc_time_left", value));
}

// Redraws the bar and the message from current figures. For a size of 5 and a progress of 3,
// fragments 0 to 2 get the coloured coin, fragment 3 the gray one and fragment 4 the turn-off-ads
// title.
void NoAdsScreen::UpdateProgressBar() {
    InviteManager* invites = InviteManager::GetInstance();
    const int progress = InviteManager::GetTurnOffAdsMilestoneProgress();
    const int size = invites->GetTurnOffAdsNumMilestones();
    const int still = invites->GetTurnOffAdsNumMilestonesRemaining();
    const int days = InviteManager::GetTurnOffAdsNumDaysVariant();
    const int daysLeft = InviteManager::GetTurnOffAdsDaysRemaining();
    const int coins = invites->GetTurnOffAdsRewardAmount(static_cast<unsigned>(progress), 0);
    // Progress beyond the milestone is capped for the drawing: 7 of 5 is shown as 5.
    const int shown = std::min(progress, size);
    if (_progressBar != nullptr) {
        // The total comes first, because the bar ignores rewards for an index at or above it. It
        // is kept at 1 or more even when the size is 0; the loop below then sets no rewards.
        _progressBar->setTotalProgress(static_cast<unsigned>(std::max(size, 1)));
        _progressBar->setCurrentProgress(static_cast<unsigned>(std::max(shown, 0)));
        const bool varying = ExperimentManager::getInstance()->getExperimentValue(
                                 ExperimentManager::KD_TURN_OFF_ADS_MILESTONE) == kNoAdsVaryingMode;
        for (int i = 0; i < size; ++i) {
            if (i == size - 1) {
                _progressBar->setRewardIconAndText(i, "bar_icon.png", NoAdsText("invite.title_turn_off_ads"));
                continue;
            }
            const int reward = varying ? invites->GetTurnOffAdsMilestoneVaryingReward(i)
                                       : invites->GetTurnOffAdsMilestoneFixedReward();
            _progressBar->setRewardIconAndText(
                i, i < shown ? "icon_coin_tiny.png" : "icon_coin_tiny_gray.png", std::to_string(reward));
        }
    }
    // The key depends on two questions, whether ad-free days are left and whether a friend has
    // joined: neither gives message 1, days only 2, friends only 3, both 4. The days left only
    // choose the key; the number put into the text is the variant's day count.
    const char* key = daysLeft <= 0 ? (shown <= 0 ? "invite.progress_message1" : "invite.progress_message3")
                                    : (shown <= 0 ? "invite.progress_message2" : "invite.progress_message4");
    std::string message = NoAdsFill(NoAdsText(key), "num_friends", still);
    message = NoAdsFill(message, "num_days", days);
    _progressLabel->setString(NoAdsFill(message, "num_coins", coins));
}

// Serves the wide invite button and "other platforms" alike. The ticks are cleared afterwards,
// since the share sheet does not use the chosen friends.
void NoAdsScreen::OnInviteClicked(cocos2d::Ref*) {
    XTracker::GetTracker()->LogCount("yon_qst", "turn_off_ads", "native_share", "click");
    SocialShareHelper::DoSocialShare(SocialShareInvite, nullptr);
    if (MFSView* list = MFSView::GetInstance()) list->SelectAll(false);
}

void NoAdsScreen::OnSendClicked(cocos2d::Ref*) {
    MFSView* list = MFSView::GetInstance();
    // One invite at a time: the names and total kept for the result describe a single send, and a
    // second one would overwrite them.
    if (_inviteOut || list == nullptr) return;
    const std::vector<FBFriendMenuItem*> chosen = list->GetSelectedFriends();
    if (chosen.empty()) return;
    _inviteOut = true;
    // The names are copied because the selection can change before the result arrives. Names serve
    // the exclusion list, tokens address the request, and both come from the same rows.
    _sentNames.clear();
    std::vector<std::string> tokens;
    for (const FBFriendMenuItem* row : chosen) {
        _sentNames.push_back(row->GetName());
        tokens.push_back(row->GetFacebookUserToken());
    }
    _sentTotal = static_cast<int>(list->GetNumOfFriends());
    const std::string link = SocialShareHelper::GetNativeShareURL(SocialShareInvite, true);
    FacebookImpl::GetInstance()->SendToInvitableFriends(
        tokens, NoAdsText("fb_invite_screen.generic_invite.title"),
        NoAdsText("fb_invite_screen.generic_invite.text") + " " + link);
    XTracker::GetTracker()->LogCount("yon_qst", "turn_off_ads", "fb_invitable_send", "click");
}

void NoAdsScreen::OnInviteFriendsWithInviteIdsResultEvent(InviteFriendsWithInviteIdsResultEvent* event) {
    // The event carries no check of its own here, so a result counts only while the board is in
    // this screen's state and an invite from this screen is out.
    if (NoAdsBoard()->getState() != GameboardModel::STATE_NO_ADS || !_inviteOut) return;
    _inviteOut = false;
    // The friends of the invite sent, not those chosen since.
    const std::string chosen = std::to_string(_sentNames.size());
    const std::string total = std::to_string(_sentTotal);
    // A missing event counts as a failure. The names then stay out of _invitedNames and the ticks
    // are kept, so the same friends can be sent to again.
    if (event == nullptr || !event->success) {
        XTracker::GetTracker()->LogCount("yon_qst", "turn_off_ads", "invites_sent", "failed", chosen.c_str(),
                                         total.c_str());
        return;
    }
    // The set merges repeated names, and names from earlier invites stay excluded.
    _invitedNames.insert(_sentNames.begin(), _sentNames.end());
    if (MFSView* list = MFSView::GetInstance()) {
        list->SetExcludedFriendsByName(_invitedNames);
        list->SetSearchText("");
        list->SelectAll(false);
    }
    FacebookImpl::GetInstance()->FetchInvitableFriends();
    XTracker::GetTracker()->LogCount("yon_qst", "turn_off_ads", "invites_sent", "success", chosen.c_str(),
                                     total.c_str());
}
