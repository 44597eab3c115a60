/*
 * Runs the real game-start controller against a loopback server while its screen and the boards
 * that follow are replaced by recorders. The start screen and the board controllers append to
 * static lists, so a test drives the board's state and then reads what was called and in which
 * order. The lists outlive each test, which is why SetUp empties them before anything can write to
 * them. SetUp also logs a player in and waits for the main screen, and TearDown returns the shared
 * managers and the game limit to a neutral state.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "AppDelegate.h"
#include "game/FreshScreenStack.h"
#include "GameConstants.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "LoginFixture.h"
#include "game/model/GameListState.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/screens/IGameStartingScreen.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {

// The game-start screen as the controller drives it: each call noted by name.
class RecordingStartScreen : public AbstractScreen, public IGameStartingScreen {
public:
    // Static because the screen is built through the registered create function, so a test holds
    // no pointer to the instance it wants to ask.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // Looks at the last call only: after NewGameSearch and then UserNotFound, asking for
    // NewGameSearch gives false. The empty check comes first because back() on an empty vector is
    // undefined.
    static bool Shows(const std::string& call) { return !Calls().empty() && Calls().back() == call; }
    static AbstractScreen* create() {
        auto* screen = new RecordingStartScreen();
        screen->init();
        // Hands the creation reference to the autorelease pool, so the caller must retain the
        // screen to keep it past the current frame.
        screen->autorelease();
        return screen;
    }
    void backButtonHandler(cocos2d::Ref*) override {}
    void OnNewGameSearch(cocos2d::Ref*) override { Calls().push_back("NewGameSearch"); }
    void OnNoWaitRandomDraw(cocos2d::Ref*) override { Calls().push_back("NoWaitRandomDraw"); }
    void OnGameStartYourTurn(cocos2d::Ref*) override { Calls().push_back("YourTurn"); }
    void OnGameStartLoopYourTurn(cocos2d::Ref*) override { Calls().push_back("LoopYourTurn"); }
    void OnGameStartLoopRandom(cocos2d::Ref*) override { Calls().push_back("LoopRandom"); }
    void OnGameStartGameExists(cocos2d::Ref*) override { Calls().push_back("GameExists"); }
    void OnGameStartCantPlaySelf(cocos2d::Ref*) override { Calls().push_back("CantPlaySelf"); }
    void OnGameStartCantTooManyGames(cocos2d::Ref*) override { Calls().push_back("TooManyGames"); }
    void OnGameStartUserNotFound(cocos2d::Ref*) override { Calls().push_back("UserNotFound"); }
    void OnGameStartUserUnavailable(cocos2d::Ref*) override { Calls().push_back("UserUnavailable"); }
    void OnGameStartGameCreated(cocos2d::Ref*) override { Calls().push_back("GameCreated"); }
    void OnGameStartReadFailed(cocos2d::Ref*) override { Calls().push_back("ReadFailed"); }
};

// A board state's controller that only notes how it was entered.
class RecordingBoardController : public AbstractGameboardController {
public:
    // One entry per start, in order: a guessing board opened without sliding in adds
    // (STATE_GUESSING, false).
    static std::vector<std::pair<GameboardModel::State, bool>>& Starts() {
        static std::vector<std::pair<GameboardModel::State, bool>> starts;
        return starts;
    }
    explicit RecordingBoardController(GameboardModel::State state) : m_state(state) {}
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        Starts().emplace_back(m_state, animate);
    }

private:
    GameboardModel::State m_state;
};

// A logged-in player on the loopback server, on the main screen, with the game-start state's real
// controller over a recording start screen; the boards after it only note how they were entered.
class GameStartFixture : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // Left uncleared, calls from the previous test would make Shows and the list comparisons
        // answer for the wrong test.
        RecordingStartScreen::Calls().clear();
        RecordingBoardController::Starts().clear();
        // Read before the login changes the limit and before the first ASSERT here, since TearDown
        // runs and restores it even when SetUp stops early.
        savedLimit = GameConstants::GetMaxNumGamesLimit();
        GameCreateManager::GetInstance()->Reset();
        AppDelegate::RegisterModelFactories();
        UseFreshScreenStack(scene());
        ScreenManager::sharedManager()->setScreen(ScreenID::MAIN, false);
        ScreenManager::sharedManager()->registerScreen(ScreenID::GAME_STARTING, &RecordingStartScreen::create);
        Board()->setController(GameboardModel::STATE_GAME_START, GameStartController::create());
        for (GameboardModel::State state : {GameboardModel::STATE_DRAWING, GameboardModel::STATE_GUESSING,
                                            GameboardModel::STATE_PLAYBACK, GameboardModel::STATE_WORD_SELECT}) {
            Board()->setController(state, new RecordingBoardController(state));
        }
        me = MakeAccount("starter@example.test");
        StoreAccount(me);
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(AwaitIdle());
        // After the login, whose configuration sets it too.
        GameConstants::SetMaxNumGamesLimit(50);
        local = me.userId;
        ASSERT_NE(LocalList(), nullptr);
    }
    void TearDown() override {
        server->GetFaults().Clear();
        // Leaves the start state while the login fixture is still up, before the active game is
        // cleared and the base class tears down.
        Board()->setState(GameboardModel::STATE_MAIN, false, false);
        GameDataManager::GetInstance()->SetActiveGameID("");
        LoginFixture::TearDown();
        GameCreateManager::GetInstance()->Reset();
        GameConstants::SetMaxNumGamesLimit(savedLimit);
    }

    GameStartController* Controller() const {
        // The cast is unchecked and relies on SetUp having put a GameStartController in this slot;
        // a test that installs another kind there must not call this.
        return static_cast<GameStartController*>(Board()->getController(GameboardModel::STATE_GAME_START));
    }
    GameStartModel* StartModel() const { return Model::sharedModel()->get<GameStartModel>(Model::GAME_START); }
    GameListState* LocalList() const { return GameListManager::GetInstance()->FindLocalGameListState(); }

    // As the create-game popups do: the search picture while a new game is made.
    void EnterSearch() {
        // Mode and active game are set before the state change, because entering the state already
        // makes the controller choose its screen call from them.
        StartModel()->setMode(1);
        GameDataManager::GetInstance()->SetActiveGameID("");
        Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    }

    // The error dialog's button, tapped where the player sees it.
    void TapDialogButton(const std::string& key) {
        const std::string shown = Text(key + ".button");
        for (cocos2d::Node* child : scene()->getChildren()) {
            if (dynamic_cast<ErrorPopup*>(child) == nullptr) continue;
            cocos2d::Node* label = FindText(child, shown);
            // A failed ASSERT returns from this helper only; the calling test carries on.
            ASSERT_NE(label, nullptr) << shown;
            // The label's middle in its own space, turned into world coordinates: an 80 by 20
            // label gives (40, 10) before the conversion.
            const cocos2d::Vec2 centre = label->convertToWorldSpace(
                cocos2d::Vec2(label->getContentSize().width / 2, label->getContentSize().height / 2));
            tap(centre.x, centre.y);
            // Only the first dialog is tapped, and returning here means the child list is not
            // walked further after a tap that may have changed it.
            return;
        }
        ADD_FAILURE() << "no error dialog";
    }

    Account me;
    // Stays 0 until SetUp has logged the player in; tests build game and blob keys from it.
    uint64_t local = 0;

private:
    // Depth first, testing a node before its children, and the whole string must match. Returns
    // the first hit, or null when the subtree has none.
    static cocos2d::Node* FindText(cocos2d::Node* root, const std::string& text) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(root); label != nullptr && label->getString() == text) return label;
        for (cocos2d::Node* child : root->getChildren()) {
            if (cocos2d::Node* found = FindText(child, text)) return found;
        }
        return nullptr;
    }

    unsigned int savedLimit = 50;
};

}  // namespace gametest
