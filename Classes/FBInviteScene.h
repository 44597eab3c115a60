#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "FacebookImpl.h"
#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class Label;
class Sprite;
namespace ui {
class ScrollView;
class Widget;
}  // namespace ui
}  // namespace cocos2d

class CustomButton;
class FacebookFriendListIdsMappedEvent;
class FBFriendMenuItem;
class FBLetterIndex;
class FBUserList;
class GameRefreshEndEvent;
class LogoutEvent;
class TitleBar;

// The social friends screen (screen 31): friends who play and have no game with the player yet, in
// letter sections with a letter strip; a tap on a friend starts a game with him. The bar at the bottom
// invites friends who do not play and shares an invitation link; it shows only when there are friends.
class FBInviteScene : public AbstractScreen {
public:
    static AbstractScreen* createScreen() { return create(); }
    static FBInviteScene* create();
    static bool CompareLetters(char32_t a, char32_t b);
    ~FBInviteScene() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

    void OnFacebookFriendListAvailable(FacebookFriendListIdsMappedEvent* event);
    void OnGameRefresh(::GameRefreshEndEvent* event);
    void OnLogOut(LogoutEvent* event);
    void Refresh();
    void Clear();
    void Layout();
    void SetButtonVisibility(bool visible);
    void OnFriendItemClicked(FBFriendMenuItem* row);
    void OnIndexClicked(cocos2d::Ref* sender);
    void OnShareClicked(cocos2d::Ref* sender);
    void OnInviteClicked(cocos2d::Ref* sender);
    void DoFacebookShare(const std::string& titleKey, const std::string& textKey, const std::string& imageKey,
                         const std::string& linkKey, unsigned long long id);

    bool AreButtonsVisible() const { return _buttonsVisible; }
    FBUserList* GetSection(char32_t letter) const;
    unsigned GetNumOfFriends() const;
    cocos2d::ui::ScrollView* GetScrollView() const { return _scrollView; }
    FBLetterIndex* GetLetterIndex() const { return _letterIndex; }
    cocos2d::ui::Widget* GetBottomBar() const { return _bottomBar; }
    cocos2d::Sprite* GetInviteSegment() const { return _inviteSegment; }
    CustomButton* GetShareButton() const { return _shareButton; }
    TitleBar* GetTitleBar() const { return _titleBar; }

private:
    using SectionMap = std::map<char32_t, FBUserList*, bool (*)(char32_t, char32_t)>;

    void AddFBUser(const FacebookImpl::UserInfo* user);
    void BuildBottomBar(const cocos2d::Size& visible, float barHeight);
    cocos2d::Sprite* MakeSegment(cocos2d::Node* bar, const std::string& textKey, float x, float barHeight,
                                 bool flipped);
    void ListenOnInviteSegment();
    bool IsOnInviteSegment(cocos2d::Touch* touch) const;
    void RegisterShownEvents(bool on);

    SectionMap _sections{&FBInviteScene::CompareLetters};
    std::unordered_map<uint64_t, FBFriendMenuItem*> _shownFriends;
    cocos2d::Node* _container = nullptr;
    TitleBar* _titleBar = nullptr;
    cocos2d::ui::ScrollView* _scrollView = nullptr;
    cocos2d::ui::Widget* _bottomBar = nullptr;
    cocos2d::Sprite* _playSegment = nullptr;
    cocos2d::Sprite* _inviteSegment = nullptr;
    CustomButton* _shareButton = nullptr;
    FBLetterIndex* _letterIndex = nullptr;
    bool _buttonsVisible = false;
    bool _shownEvents = false;
    // A tap on a friend leaves the screen: taps until it shows again start nothing.
    bool _leaving = false;
};
