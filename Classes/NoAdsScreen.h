#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class Label;
class LayerColor;
class Sprite;
namespace ui {
class Scale9Sprite;
class Widget;
}  // namespace ui
}  // namespace cocos2d

class InviteFriendsWithInviteIdsResultEvent;
class InvitedFriendsJoinedEvent;
class LogoutEvent;
class NoAdsEndingTimeUpdatedEvent;
class NoAdsProgressBar;
class TitleBar;
class TitleBarBombRefreshEvent;
class TitleBarCoinRefreshEvent;

// The turn-off-ads screen (screen 34): the milestone bar, the days left without ads and a progress
// message, and the ways to invite friends. Without a social-network login one wide invite button opens
// the share sheet; with one, the social friend list sits above a bar with "other platforms" (the share
// sheet) and "send" (an invite to the chosen friends). Every figure is read from the invite manager
// when it is drawn.
class NoAdsScreen : public AbstractScreen {
public:
    static AbstractScreen* createScreen() { return create(); }
    static NoAdsScreen* create();
    ~NoAdsScreen() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

    void OnLogoutEvent(LogoutEvent* event);
    void OnCoinRefreshEvent(TitleBarCoinRefreshEvent* event);
    void OnBombRefreshEvent(TitleBarBombRefreshEvent* event);
    void OnInviteFriendsWithInviteIdsResultEvent(InviteFriendsWithInviteIdsResultEvent* event);
    void OnInvitedFriendsJoinedEvent(InvitedFriendsJoinedEvent* event);
    void OnNoAdsEndingTimeUpdatedEvent(NoAdsEndingTimeUpdatedEvent* event);

    void UpdateTitlaBarTimer();
    void UpdateProgressBar();
    void OnInviteClicked(cocos2d::Ref* sender);
    void OnSendClicked(cocos2d::Ref* sender);

    NoAdsProgressBar* GetProgressBar() const { return _progressBar; }
    cocos2d::Sprite* GetTimerIcon() const { return _timerIcon; }
    cocos2d::Label* GetDaysLabel() const { return _daysLabel; }
    cocos2d::Label* GetProgressLabel() const { return _progressLabel; }
    cocos2d::ui::Scale9Sprite* GetInviteButton() const { return _inviteButton; }
    cocos2d::ui::Widget* GetBottomBar() const { return _bottomBar; }
    cocos2d::ui::Scale9Sprite* GetOtherPlatformsButton() const { return _otherPlatformsButton; }
    cocos2d::ui::Scale9Sprite* GetSendButton() const { return _sendButton; }
    const std::set<std::string>& GetInvitedNames() const { return _invitedNames; }

private:
    void ShowFriendList();
    void BuildPanel(float width, float height, float titleHeight);
    void BuildInviteButton(float width);
    void BuildBottomBar(float width, float height);
    void ListenForTouches();
    // Which button lies under the point (in the bottom bar's space): 1 invite, 2 other platforms,
    // 3 send, 0 none.
    int ButtonAt(const cocos2d::Vec2& point) const;
    void RegisterShownEvents(bool on);

    cocos2d::LayerColor* _background = nullptr;
    TitleBar* _titleBar = nullptr;
    cocos2d::ui::Widget* _bottomBar = nullptr;
    NoAdsProgressBar* _progressBar = nullptr;
    cocos2d::Sprite* _timerIcon = nullptr;
    cocos2d::Label* _daysLabel = nullptr;
    cocos2d::Label* _progressLabel = nullptr;
    cocos2d::ui::Scale9Sprite* _inviteButton = nullptr;
    cocos2d::Label* _inviteButtonLabel = nullptr;
    cocos2d::Sprite* _bottomBarBackground = nullptr;
    cocos2d::ui::Scale9Sprite* _otherPlatformsButton = nullptr;
    cocos2d::Label* _otherPlatformsLabel = nullptr;
    cocos2d::ui::Scale9Sprite* _sendButton = nullptr;
    cocos2d::Label* _sendLabel = nullptr;
    cocos2d::Size _listSize;
    std::set<std::string> _invitedNames;
    // The names chosen for the invite out: those are the ones its result excludes.
    std::vector<std::string> _sentNames;
    int _sentTotal = 0;
    bool _inviteOut = false;
};
