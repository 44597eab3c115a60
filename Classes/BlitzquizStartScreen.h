#pragma once

#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class Label;
class Sprite;
namespace ui {
class ScrollView;
}
}  // namespace cocos2d

class BlitzquizLeaderBoardMenu;
class BlitzquizProgressMenu;
class ChallengePlayerCount;
class CustomButton;
class LeaderBoardLoadedEvent;
class TitleBar;
class TitleBarBombRefreshEvent;
class TitleBarCoinRefreshEvent;

// One weekly challenge's start screen: the band naming it over a column with the player's progress,
// the play button whose text follows the challenge's status, the number of players who started it and
// the friends' leaderboard, asked for at each appearance and rebuilt for each board that arrives while
// the screen shows.
class BlitzquizStartScreen : public AbstractScreen {
public:
    static BlitzquizStartScreen* create();
    static AbstractScreen* createScreen();
    ~BlitzquizStartScreen() override;
    bool init() override;

    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;
    void OnContinueButtonClicked(cocos2d::Ref* sender);
    // Counts below two say nothing worth showing.
    void ShowTotalPlayersCount(int players);

    cocos2d::Label* getTitleLabel() const { return m_title; }
    CustomButton* getPlayButton() const { return m_play; }
    cocos2d::Label* getPlayerCount() const { return m_playerCount; }
    BlitzquizProgressMenu* getProgressMenu() const { return m_progress; }
    // Null until a board arrived.
    BlitzquizLeaderBoardMenu* getLeaderboard() const { return m_leaderboard; }
    cocos2d::ui::ScrollView* getScrollView() const { return m_scroll; }
    cocos2d::Sprite* getBand() const { return m_band; }

private:
    void addTitleBar();
    void addBand();
    void addColumn();
    void UpdateTitleText();
    void SetPlayButtonText();
    void fitPlayTitle();
    void layout();
    void showPlayButton(float playBottom);
    void onCoinRefresh(TitleBarCoinRefreshEvent* event);
    void onBombRefresh(TitleBarBombRefreshEvent* event);
    void onPlayerCount(ChallengePlayerCount* event);
    void onLeaderboardLoaded(LeaderBoardLoadedEvent* event);
    void registerShownEvents();
    void unregisterShownEvents();

    TitleBar* m_titleBar = nullptr;
    cocos2d::Sprite* m_band = nullptr;
    cocos2d::Label* m_title = nullptr;
    cocos2d::ui::ScrollView* m_scroll = nullptr;
    CustomButton* m_play = nullptr;
    cocos2d::Label* m_playerCount = nullptr;
    BlitzquizProgressMenu* m_progress = nullptr;
    BlitzquizLeaderBoardMenu* m_leaderboard = nullptr;
    float m_areaHeight = 0;
    float m_playTitleSize = 10;
    bool m_registered = false;
    bool m_shownRegistered = false;
};
