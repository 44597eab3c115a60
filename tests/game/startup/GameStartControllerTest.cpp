#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "FreshScreenStack.h"
#include "LoginFixture.h"
#include "game/model/GameData.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/view/screens/IGameStartingScreen.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

// The game-start screen as the controller drives it: each call noted by name.
class RecordingStartScreen : public AbstractScreen, public IGameStartingScreen {
public:
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    static AbstractScreen* create() {
        auto* screen = new RecordingStartScreen();
        screen->init();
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

// A logged-in player on the loopback server starting a turn of a game made locally.
class GameStartControllerTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        RecordingStartScreen::Calls().clear();
        AppDelegate::RegisterModelFactories();
        UseFreshScreenStack(scene());
        ScreenManager::sharedManager()->setScreen(ScreenID::MAIN, false);
        ScreenManager::sharedManager()->registerScreen(ScreenID::GAME_STARTING, &RecordingStartScreen::create);
        Board()->setController(GameboardModel::STATE_GAME_START, GameStartController::create());
        const Account account = MakeAccount("starter@example.test");
        StoreAccount(account);
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        local = account.userId;
    }
    void TearDown() override {
        Board()->setState(GameboardModel::STATE_MAIN, false, false);
        GameDataManager::GetInstance()->SetActiveGameID("");
        LoginFixture::TearDown();
    }

    // A game of the local player (player 1) against the opponent, with the mode's pending tracks.
    void MakeActiveGame(uint64_t opponent, int mode) {
        auto* game = new GameData();
        const std::string key = std::to_string(local) + ":game_testgame";
        game->SetGameKey(key);
        game->GetUser(1).UserID = local;
        game->GetUser(1).DrawingKey = std::to_string(local) + ":drawing_testgame";
        game->GetUser(1).GuessTrackKey = std::to_string(local) + ":guess_testgame";
        game->GetUser(2).UserID = opponent;
        game->GetUser(2).DrawingKey = opponent ? std::to_string(opponent) + ":drawing_testgame" : "";
        game->GetUser(2).GuessTrackKey = opponent ? std::to_string(opponent) + ":guess_testgame" : "";
        game->SetCurrentPlayer(1);
        if (mode == 2) game->SetPendingDrawingPlayer(2);
        GameDataManager::GetInstance()->AddNewGameToList(game);
        GameDataManager::GetInstance()->SetActiveGameID(key);
        Model::sharedModel()->get<GameStartModel>(Model::GAME_START)->setMode(3);
    }

    uint64_t local = 0;
};

TEST_F(GameStartControllerTest, AGameWithoutOpponentGoesToWordChoiceAfterItsReads) {
    MakeActiveGame(0, 5);
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    EXPECT_EQ(RecordingStartScreen::Calls(), std::vector<std::string>{"YourTurn"});
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
    EXPECT_EQ(Board()->getStateHistory().back(), GameboardModel::STATE_GAME_START);
}

TEST_F(GameStartControllerTest, AGuessTurnWhoseDrawingReadFailsStaysWithTheMessageAndPlayTriesAgain) {
    const Account opponent = MakeAccount("drawer@example.test");
    MakeActiveGame(opponent.userId, 2);
    server->GetFaults().Add({gameserver::FaultKind::ServerError, 0, nullptr, "mobile_controller/blob/read", std::to_string(opponent.userId) +
                                                                                  ":drawing_testgame"},
                            8);
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    ASSERT_TRUE(PumpUntil([] { return !RecordingStartScreen::Calls().empty() &&
                                      RecordingStartScreen::Calls().back() == "ReadFailed"; }));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);

    // The server answers again: play reads the four tracks anew and the guess starts.
    server->GetFaults().Clear();
    auto* controller = static_cast<GameStartController*>(Board()->getController(GameboardModel::STATE_GAME_START));
    controller->OnPlayButtonClicked(nullptr);
    EXPECT_TRUE(ReachesState(GameboardModel::STATE_GUESSING));
}

}  // namespace
}  // namespace gametest
