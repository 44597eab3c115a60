#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "GameServer.h"
#include "StoreFixture.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/BundleUIFixture.h"
#include "support/TempFolder.h"

class LoginScene;

namespace gametest {

// The whole login on a running scene against the loopback game server (game server, configuration
// host and word lists on one address), with the settings, downloads and blob cache in a fresh
// writable folder. Time moves only by scripted frames of 1/60 s.
class LoginFixture : public BundleUIFixture {
protected:
    static constexpr long long kServerNow = 1700000000;

    void SetUp() override;
    void TearDown() override;
    virtual void Configure(gameserver::Options&) {}

    // An account made on the server: its address, generated password and user id.
    struct Account {
        std::string email;
        std::string password;
        unsigned long long userId = 0;
        std::string session;
    };
    Account MakeAccount(const std::string& email);
    void StoreAccount(const Account& account);
    // Creates a blob as the account's own client would; false when the server refuses.
    bool CreateBlobAs(const Account& account, const std::string& key, const std::string& data);
    // What start-up does once the assets are in: the login state, then the sequence.
    void ColdStart();
    // Frames until the condition holds; the spinner's texts are noted. Without a limit the frames go on
    // until the wait budget (support/WaitBudget.h) has passed on the wall clock, however many it takes on
    // a loaded machine; a limit is game time the condition must hold within (false after it).
    static constexpr int kUntilDone = -1;
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = kUntilDone);
    void PumpFrames(int frames);
    bool ReachesState(GameboardModel::State state, int maxFrames = kUntilDone);
    bool AwaitIdle();
    // Waits until every request sent has been answered and its handler run (at most a minute, for a
    // request that never ends), without moving the game's time: with answerBeforeFrames set, each frame
    // starts from the same state however fast the server answers.
    void AnswerRequests();
    // A call, file or picture is on its way, or a screenshot is being saved: what other threads hand
    // back to the game.
    static bool RequestsUnderWay();
    // Until no call or file is out on the network threads and no screenshot is being saved, at most
    // the limit.
    static void AwaitOtherThreads(std::chrono::microseconds limit);

    GameboardModel* Board() const;
    // The screen on top of the navigation stack is the login screen.
    LoginScene* ShownLoginScene() const;
    // The login popup (tag 10) on the running scene.
    cocos2d::Node* LoginPopup() const;
    // The address in the e-mail login popup's field.
    std::string LoginPopupText() const;
    // The error dialog on the running scene shows the key's message.
    bool ShowsError(const std::string& key) const;
    bool SpinnerShown() const;
    std::string SpinnerText() const;
    static std::string Text(const std::string& key);
    // Calls the server received to a path since the last ClearReceived.
    int Received(const std::string& path);
    void RestartServer();
    // The bytes the server holds for a blob key, read with the current session; empty when none.
    std::string ServerRecord(const std::string& key);
    int LoggedCount(const std::string& counter, const std::string& kingdom,
                    const std::string& phylum = "") const;

    cctest::TempFolder writable;
    std::string savedWritablePath;
    cctest::TempFolder serverFolder;
    gameserver::Options options;
    std::unique_ptr<gameserver::GameServer> server;
    int port = 0;
    std::vector<std::unique_ptr<ScopedEnv>> env;
    // Each text the spinner showed, in order, repeats folded; each board state, likewise.
    std::vector<std::string> spinnerTexts;
    std::vector<GameboardModel::State> states;
    bool answerBeforeFrames = false;
};

}  // namespace gametest
