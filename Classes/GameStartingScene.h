/*
 * Declares a screen whose content is switched from outside: the OnGameStart calls and their
 * neighbours each announce one situation, and the click handlers carry the player's taps back. Its
 * labels, sprites and buttons are kept as plain member pointers that start null, and the getters
 * hand out those same pointers. The title animation keeps its state between calls in ellipsisStep
 * and ellipsisKey, so its start, update and stop methods work on one shared pair of fields.
 */
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "game/view/screens/AbstractScreen.h"
#include "game/view/screens/IGameStartingScreen.h"

namespace cocos2d {
// Forward declarations are enough for the pointers below; a source file that calls into one of
// these classes has to include its real header.
class Label;
class Node;
class Sprite;
class SpriteFrame;
}  // namespace cocos2d
class CustomButton;
class GameData;
class ProgressBarV2;

// The screen of the game-start state (screen 23): the two players side by side on a card, a title
// with a moving ellipsis while something is pending, the game's streak, and the play, back, nudge
// and close buttons the situation calls for. The controller picks the situation; the screen only
// shows it.
class GameStartingScene : public AbstractScreen, public IGameStartingScreen {
public:
    static constexpr float kEllipsisSeconds = 1.0f;

    static GameStartingScene* create();
    // Returns the base type, so a pointer to this function can serve wherever a plain factory for
    // an AbstractScreen is expected. It goes through create(), so both ways give the same kind of
    // object.
    static AbstractScreen* createScreen() { return create(); }

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    // Deliberately empty body: a back event delivered to this handler changes nothing on the
    // screen.
    void backButtonHandler(cocos2d::Ref*) override {}

    void OnNewGameSearch(cocos2d::Ref* sender) override;
    void OnNoWaitRandomDraw(cocos2d::Ref* sender) override;
    void OnGameStartYourTurn(cocos2d::Ref* sender) override;
    void OnGameStartLoopYourTurn(cocos2d::Ref* sender) override;
    void OnGameStartLoopRandom(cocos2d::Ref* sender) override;
    void OnGameStartGameExists(cocos2d::Ref* sender) override;
    void OnGameStartCantPlaySelf(cocos2d::Ref* sender) override;
    void OnGameStartCantTooManyGames(cocos2d::Ref* sender) override;
    // Virtual but not marked override, unlike its neighbours, so the compiler does not check its
    // signature against a base class; change it with care.
    virtual void OnGameStartCantBlockedUser(cocos2d::Ref* sender);
    void OnGameStartUserNotFound(cocos2d::Ref* sender) override;
    void OnGameStartUserUnavailable(cocos2d::Ref* sender) override;
    void OnGameStartGameCreated(cocos2d::Ref* sender) override;
    void OnGameStartReadFailed(cocos2d::Ref* sender) override;
    virtual void UpdateStreakChallengeProgressBar();
    virtual void CreateStreakChallengeProgressbar(int value, int max, const std::vector<int>& milestones,
                                                  const cocos2d::Color4B& colour);

    void OnPlayButtonClicked(cocos2d::Ref* sender);
    void OnBackButtonClicked(cocos2d::Ref* sender);
    void OnNudgeButtonClicked(cocos2d::Ref* sender);

    void Reset();
    void UpdatePlayersDetails();
    cocos2d::SpriteFrame* GetProfilePic(unsigned long long id);
    void StartEllipsisAnimation();
    // Takes the elapsed time as a float, the shape the cocos2d scheduler calls.
    void UpdateEllipsisAnimation(float dt);
    void StopEllipsisAnimation();
    void Layout();

    // The getters return what the members hold, which is null for a part that has not been made
    // yet.
    cocos2d::Label* getTitle() const { return title; }
    cocos2d::Label* getSubtitle() const { return subtitle; }
    cocos2d::Label* getStatus() const { return status; }
    cocos2d::Label* getOpponentName() const { return opponentName; }
    cocos2d::Label* getLocalName() const { return localName; }
    cocos2d::Sprite* getLocalPicture() const { return localPicture; }
    cocos2d::Sprite* getOpponentPicture() const { return opponentPicture; }
    cocos2d::Sprite* getStreakFlag() const { return streakFlag; }
    CustomButton* getPlayButton() const { return playButton; }
    CustomButton* getBackButton() const { return backButton; }
    CustomButton* getNudgeButton() const { return nudgeButton; }
    CustomButton* getCloseButton() const { return closeButton; }
    int getEllipsisStep() const { return ellipsisStep; }

private:
    static GameData* game();
    // The handler is a pointer to a member of this class taking a Ref*, so a new button needs a
    // method of exactly that shape, as OnPlayButtonClicked has.
    CustomButton* makeButton(const std::string& normal, const std::string& pressed, const char* titleKey,
                             void (GameStartingScene::*handler)(cocos2d::Ref*));
    void buildCard(const cocos2d::Size& visible);
    void buildStreakChallenge(const cocos2d::Size& visible);
    void begin();
    void ellipsisTitle(const std::string& key);
    void staticTitle(const char* key);
    void showStatus(const char* key);
    void showStreak();
    std::string waitLine(const char* key, const char* placeholder) const;

    // Plain pointers do not retain: a node stays valid only while something else, normally its
    // parent in the scene tree, holds a reference to it.
    cocos2d::Node* root = nullptr;
    cocos2d::Sprite* card = nullptr;
    cocos2d::Sprite* localPicture = nullptr;
    cocos2d::Sprite* opponentPicture = nullptr;
    cocos2d::Label* title = nullptr;
    cocos2d::Label* subtitle = nullptr;
    cocos2d::Label* localName = nullptr;
    cocos2d::Label* localSubLine = nullptr;
    cocos2d::Label* opponentName = nullptr;
    cocos2d::Label* opponentSubLine = nullptr;
    cocos2d::Label* status = nullptr;
    cocos2d::Sprite* streakFlag = nullptr;
    cocos2d::Label* streakNumber = nullptr;
    CustomButton* playButton = nullptr;
    CustomButton* backButton = nullptr;
    CustomButton* nudgeButton = nullptr;
    CustomButton* closeButton = nullptr;
    cocos2d::Label* streakTitle = nullptr;
    ProgressBarV2* streakBar = nullptr;
    cocos2d::Label* streakText = nullptr;
    int ellipsisStep = 0;
    std::string ellipsisKey;
};
