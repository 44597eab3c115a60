#pragma once

#include "game/view/screens/AbstractScreen.h"
#include "math/Vec2.h"

namespace cocos2d {
class Node;
}
class BadgesMenu;
class BlitzquizConfigUpdateEvent;
class ChallengeMenu;
class ChallengeMenuUpdateEvent;
class CustomButton;
class FacebookFriendListIdsMappedEvent;
class GameRefreshEndEvent;
class GameRefreshStartEvent;
class GameStuffMenu;
class GuestFBLoginMenu;
class IncrementalFeatureStateUpdatedEvent;
class LayoutMainScreenEvent;
class LogoutEvent;
class MainScreenUIRefreshEvent;
class NewsTrayContainer;
class RealignUIEvent;
class RefreshRewardAdEvent;
class RefreshableScrollView;
class ReloginEvent;
class StartGameMenu;
class StreakChallengeMenu;
class StreakChallengeRewardCollectedEvent;
class SuggestedPlayersMenu;
class TheirTurnsMenu;
class TitleBar;
class TitleBarBombRefreshEvent;
class TitleBarCoinRefreshEvent;
class UserExperimentVariantEvent;
class VGameRefreshEndEvent;
class W2ETrayContainer;
class YourTurnsMenu;

// The home of the game (screen 22): under a double title bar one scrolling column of sections (start
// game, guest prompt, streak row, your turn, challenge, suggested players, badges, their turn, game
// stuff) and two trays that slide out from under the title bar. The games list refreshes every 60 s
// while shown and on a pull.
class MainScene : public AbstractScreen {
public:
    static constexpr float kRefreshInterval = 60.0f;
    static constexpr float kLayoutDelay = 0.2f;
    static constexpr int kFullDimTag = 100;
    static constexpr int kTitleDimTag = 101;
    static constexpr int kW2ELabelTag = 102;
    static constexpr float kTrayMoveSeconds = 0.2f;
    // A popup over the whole screen hangs on the running scene under this tag.
    static constexpr int kOverlayTag = 10;
    static constexpr int kSalesIntroZOrder = 5;

    static MainScene* create();
    static AbstractScreen* createScreen() { return create(); }
    static bool IsInit() { return isInit; }
    static void setAutoScroll(bool on) { _autoScroll = on; }
    // Whether the node is a main screen with a tray open (the title bar asks before it takes a tap).
    static bool IsTrayOpenOn(cocos2d::Node* node);

    ~MainScene() override;

    bool init() override;
    void screenWillAppear() override;
    // The event is offered when its rules allow, each time the screen shows while it is not.
    void offerEvent();
    void screenDidAppear() override;
    void screenWillDisappear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;
    // True when it removed a menu or popup from over the screen.
    bool handleBack();

    void doLayout(float dt);
    void refreshW2EHandle(float dt);
    void doGameListRefresh(float dt);
    void RefreshYourTurnMenu();
    void RefreshTheirTurnMenu();
    void UpdateStreakChallengeMenu();
    void ScrollToTop();
    void PopulateFacebookSuggestedPlayersMenu();
    bool ShowSalesIntroIfApplicable();
    bool ShowTurnOffAdsPopupIfApplicable();
    void ShowRatingPromptIfApplicable();

    // Trays.
    void newsTrayButtonCallback(cocos2d::Ref* sender);
    void OpenNewsTray();
    void CloseNewsTray();
    void ResetNewsTray();
    void SetVisibleNewsTray(bool visible);
    void w2eButtonCallback(cocos2d::Ref* sender);
    void OpenW2ETray();
    void CloseW2ETray();
    void ResetW2ETray();

    // Event handlers.
    void callbackfunc(GameRefreshStartEvent* event);
    void callbackfunc(GameRefreshEndEvent* event);
    void OnVGameRefreshEndEvent(VGameRefreshEndEvent* event);
    void askForPushesWhenNotAllowed();
    void callbackfunc(MainScreenUIRefreshEvent* event);
    void callbackfunc(UserExperimentVariantEvent* event);
    void callbackfunc(IncrementalFeatureStateUpdatedEvent* event);
    void callbackfuncTitlebar(TitleBarCoinRefreshEvent* event);
    void callbackfuncTitlebar(TitleBarBombRefreshEvent* event);
    void callbackFacebookFriendListAvailable(FacebookFriendListIdsMappedEvent* event);
    void callbackchallengeMenuUpdated(ChallengeMenuUpdateEvent* event);
    void OnStreakChallengeRewardCollected(StreakChallengeRewardCollectedEvent* event);
    void OnLayoutMainScreenEvent(LayoutMainScreenEvent* event);
    void callbackfunc(LogoutEvent* event);
    void callbackfunc(BlitzquizConfigUpdateEvent* event);
    void callbackfunc(ReloginEvent* event);
    void callbackfunc(RealignUIEvent* event);
    void callbackfunc(RefreshRewardAdEvent* event);

    // For tests and scripts.
    RefreshableScrollView* getScrollView() const { return scrollView; }
    TitleBar* getTitleBar() const { return titleBar; }
    StartGameMenu* getStartGameMenu() const { return startGameMenu; }
    YourTurnsMenu* getYourTurnsMenu() const { return yourTurnsMenu; }
    TheirTurnsMenu* getTheirTurnsMenu() const { return theirTurnsMenu; }
    ChallengeMenu* getChallengeMenu() const { return challengeMenu; }
    GuestFBLoginMenu* getGuestMenu() const { return guestMenu; }
    SuggestedPlayersMenu* getSuggestedPlayers() const { return suggestedPlayers; }
    GameStuffMenu* getGameStuffMenu() const { return gameStuffMenu; }
    BadgesMenu* getBadgesMenu() const { return badgesMenu; }
    StreakChallengeMenu* getStreakRow() const { return streakRow; }
    CustomButton* getNewsButton() const { return newsButton; }
    CustomButton* getW2EButton() const { return w2eButton; }
    bool isNewsTrayOpen() const { return newsTrayOpen; }
    bool isW2ETrayOpen() const { return w2eTrayOpen; }
    bool isLayoutPending() const { return layoutPending; }
    int getLayoutCount() const { return layoutCount; }

private:
    void buildNewsButton(const cocos2d::Vec2& origin, const cocos2d::Size& visible, float titleHeight);
    void buildNewsTray(const cocos2d::Vec2& origin, const cocos2d::Size& visible);
    void buildW2EButton(const cocos2d::Vec2& origin, const cocos2d::Size& visible, float titleHeight);
    void buildW2ETray(const cocos2d::Vec2& origin, const cocos2d::Size& visible);
    void buildSections();
    float provisionalStacking();
    void buildScrollView(float total);
    void registerEvents();
    void unregisterEvents();
    void listRefresh();
    void requestLayout();
    void rebuildYourTurns(bool creatingGame);
    void addStreakRow();
    void dropStreakRow();
    void replaceChallengeMenu();
    void dim();
    void undim();
    bool guestMayShow() const;
    bool streakChallengeActive() const;
    void showArrivalOffer();
    void showSystemReviewIfPending();

    static bool isInit;
    static bool _autoScroll;
    static bool _hasScrolledAfterInit;

    bool newsTrayOpen = false;
    bool w2eTrayOpen = false;
    bool layoutPending = false;
    bool experimentsArrived = false;
    bool featureStateArrived = false;
    bool systemReviewPending = false;
    CustomButton* newsButton = nullptr;
    CustomButton* w2eButton = nullptr;
    NewsTrayContainer* newsTray = nullptr;
    W2ETrayContainer* w2eTray = nullptr;
    TitleBar* titleBar = nullptr;
    TheirTurnsMenu* theirTurnsMenu = nullptr;
    YourTurnsMenu* yourTurnsMenu = nullptr;
    StartGameMenu* startGameMenu = nullptr;
    ChallengeMenu* challengeMenu = nullptr;
    StreakChallengeMenu* streakRow = nullptr;
    GuestFBLoginMenu* guestMenu = nullptr;
    BadgesMenu* badgesMenu = nullptr;
    SuggestedPlayersMenu* suggestedPlayers = nullptr;
    GameStuffMenu* gameStuffMenu = nullptr;
    RefreshableScrollView* scrollView = nullptr;
    cocos2d::Vec2 newsButtonHome;
    cocos2d::Vec2 newsTrayClosed;
    cocos2d::Vec2 newsTrayOpenPos;
    cocos2d::Vec2 w2eButtonHome;
    cocos2d::Vec2 w2eTrayClosed;
    cocos2d::Vec2 w2eTrayOpenPos;
    cocos2d::Vec2 savedScrollPosition;
    // The screen was left once, so that the saved position is one the player saw.
    bool scrollPositionSaved = false;
    // The saved position the last layout restored; per screen, so a new screen restores its own once.
    cocos2d::Vec2 contPos;
    int layoutCount = 0;
};
