#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ExperimentService.h"
#include "LoginFixture.h"
#include "SoundManager.h"

class GameData;
class MainScene;
class GameStartingScene;

namespace gametest {

// Player A logged in on the loopback server and looking at the real main screen (state 15) and, in
// state 16, the real game-start screen. Opponents are accounts of their own on the same server; their
// games reach A through the server (records and commands) or are made in A's memory.
class MainScreenFixture : public LoginFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs A in and waits until the main screen has settled.
    void LogIn();
    MainScene* Main() const;
    GameStartingScene* StartScreen() const;
    // The screen on top of the navigation stack.
    cocos2d::Node* TopScreen() const;
    bool Settled();
    // Gives A the tracking token and asks for the experiment variants once, as a login with a token does;
    // false when they never came.
    bool AskForVariants();

    // A game of A against the opponent, kept in A's memory and list: A's turn or the opponent's, last
    // move and creation times, streak.
    GameData* MakeGame(uint64_t opponent, bool localsTurn, int32_t lastMove, int32_t created, int streak = 0,
                       const std::string& unique = "");
    // The opponent's user record in A's registry, with the name (empty: the record is still loading).
    void KnowUser(uint64_t id, const std::string& name);
    // B makes a game with A on the server and tells A's command queue.
    std::string ServerGameFrom(const Account& b, const std::string& unique);
    std::string AppendAs(const Account& who, const std::string& key, const std::string& data);
    // An opponent account with its own command queue, as its first login makes it.
    Account MakeOpponent(const std::string& email);
    // The command-queue lines the server holds for the user.
    std::string QueueOf(uint64_t user);

    // Restarts the server on the same port and database, with the experiments service.
    void RestartWithExperiments();
    // Moves the scheduler's clock without a frame.
    static void Tick(float seconds);
    // Taps at window point (x, y) through the window input, then runs two frames.
    void Tap(float x, float y);
    // The middle of a node in window points.
    static cocos2d::Vec2 CentreOf(cocos2d::Node* node);
    // Whether the node and its ancestors are all visible and it hangs on the running scene.
    static bool Shown(cocos2d::Node* node);
    // The text of every visible label under the node.
    static std::vector<std::string> Texts(cocos2d::Node* node);
    static bool HasText(cocos2d::Node* node, const std::string& text);

    gameserver::ExperimentService experiments;
    std::vector<std::unique_ptr<ScopedEnv>> trackingEnv;
    Account a;
    std::vector<SoundTrack> sounds;
    int gameCounter = 0;
};

}  // namespace gametest
