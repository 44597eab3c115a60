#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameDataManager.h"
#include "GameSettings.h"
#include "GameStartFixture.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "game/model/GameData.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"

namespace gametest {
namespace {

// A turn of a game made locally, started from the games list.
class GameStartControllerTest : public GameStartFixture {
protected:
    // A game of the local player (player 1) against the opponent, with the mode's pending tracks.
    GameData* MakeActiveGame(uint64_t opponent, int mode) {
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
        if (mode == 3) game->SetPendingGuessTrackPlayer(2);
        GameDataManager::GetInstance()->AddNewGameToList(game);
        GameDataManager::GetInstance()->SetActiveGameID(key);
        StartModel()->setMode(3);
        return game;
    }
    using Start = std::pair<GameboardModel::State, bool>;
    std::vector<Start> BoardStarts() const { return RecordingBoardController::Starts(); }
};

TEST_F(GameStartControllerTest, AGameWithoutOpponentGoesToWordChoiceAfterItsReads) {
    MakeActiveGame(0, 5);
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    EXPECT_EQ(RecordingStartScreen::Calls(), std::vector<std::string>{"YourTurn"});
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
    EXPECT_EQ(Board()->getStateHistory().back(), GameboardModel::STATE_GAME_START);
}

// The game's mode picks the board and whether it slides in; the start state stays in the history.
struct ModeCase {
    const char* name;
    int mode;
    GameboardModel::State state;
    bool animated;
};

class GameModeTest : public GameStartControllerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GameModeTest, TheModeOpensItsBoardAfterTheReads) {
    const Account opponent = MakeAccount("opponent@example.test");
    MakeActiveGame(opponent.userId, GetParam().mode);
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    ASSERT_TRUE(ReachesState(GetParam().state));
    EXPECT_EQ(BoardStarts(), std::vector<Start>{Start(GetParam().state, GetParam().animated)});
    EXPECT_EQ(Board()->getStateHistory().back(), GameboardModel::STATE_GAME_START);
    EXPECT_EQ(Controller()->GetOutstandingReads(), 0);
}

const ModeCase kModeCases[] = {
    {"ChooseAWord", 1, GameboardModel::STATE_WORD_SELECT, true},
    {"GuessTheirDrawing", 2, GameboardModel::STATE_GUESSING, false},
    {"WatchTheirGuess", 3, GameboardModel::STATE_PLAYBACK, false},
};
INSTANTIATE_TEST_SUITE_P(Modes, GameModeTest, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The language of the next word: some locales draw English words from their own list.
struct WordListCase {
    const char* name;
    const char* locale;
    std::vector<std::string> opponentLists;
    const char* lastWordLanguage;
    const char* loadedList;
};

class WordListTest : public GameStartControllerTest, public ::testing::WithParamInterface<WordListCase> {
protected:
    void TearDown() override {
        GameSettings::SetSelectedLocale("en_us");
        GameStartControllerTest::TearDown();
    }
};

TEST_P(WordListTest, TheOpponentsListsChooseTheWordLanguage) {
    const WordListCase& c = GetParam();
    const Account opponent = MakeAccount("linguist@example.test");
    GameSettings::SetSelectedLocale(c.locale);
    UserData* record = UserManager::GetInstance()->LoadUserData(opponent.userId);
    ASSERT_NE(record, nullptr);
    for (const std::string& list : c.opponentLists) record->SetSupportedWordList(list.c_str());
    GameData* game = MakeActiveGame(opponent.userId, 1);
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
    EXPECT_EQ(game->GetLastWordLanguage(), c.lastWordLanguage);
    EXPECT_EQ(Model::sharedModel()->get<WordListModel>(Model::WORD_LIST)->getWordListLocale(), c.loadedList);
}

const WordListCase kWordListCases[] = {
    {"JapaneseDrawsEnglishWords", "ja_jp", {"wordlist_ja_jp"}, "en_us", "ja_jp"},
    {"GermanWithAGermanOpponent", "de_de", {"wordlist_de_de"}, "de_de", "de_de"},
    {"AnOpponentWithoutTheListGetsTheDefault", "de_de", {"wordlist_en_us"}, "", "en_us"},
};
INSTANTIATE_TEST_SUITE_P(Locales, WordListTest, ::testing::ValuesIn(kWordListCases),
                         [](const ::testing::TestParamInfo<WordListCase>& info) { return std::string(info.param.name); });

TEST_F(GameStartControllerTest, ContinuingTheLoopWithNoYourTurnGameGoesToTheMainScreenWithoutHistory) {
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    ASSERT_EQ(Board()->getStateHistory().back(), GameboardModel::STATE_MAIN);
    Controller()->ContinueGameLoop();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    // Entering the main screen drops its own entry; the start state is not kept to go back to.
    const std::vector<GameboardModel::State>& history = Board()->getStateHistory();
    EXPECT_EQ(std::count(history.begin(), history.end(), GameboardModel::STATE_GAME_START), 0);
    EXPECT_EQ(std::count(history.begin(), history.end(), GameboardModel::STATE_MAIN), 0);
    // The time-out of the waiting start was cancelled with it.
    PumpFrames(700);
    EXPECT_FALSE(RecordingStartScreen::Shows("UserNotFound"));
}

TEST_F(GameStartControllerTest, TenSecondsWithoutACreationResultShowUserNotFound) {
    StartModel()->setMode(1);
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    EXPECT_EQ(RecordingStartScreen::Calls(), std::vector<std::string>{"NewGameSearch"});
    PumpFrames(590);
    EXPECT_FALSE(RecordingStartScreen::Shows("UserNotFound"));
    PumpFrames(30);
    EXPECT_TRUE(RecordingStartScreen::Shows("UserNotFound"));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
}

// A guess turn whose drawing read fails in any way but "no such blob" must not open the board on the
// drawing of an earlier turn: the start screen stays with its message, and play reads anew.
struct ReadFaultCase {
    const char* name;
    gameserver::FaultKind kind;
    int calls;
};

class ReadFaultTest : public GameStartControllerTest, public ::testing::WithParamInterface<ReadFaultCase> {};

TEST_P(ReadFaultTest, AGuessTurnWhoseDrawingReadFailsStaysWithTheMessageAndPlayTriesAgain) {
    const Account opponent = MakeAccount("drawer@example.test");
    const std::string drawingKey = std::to_string(opponent.userId) + ":drawing_testgame";
    ASSERT_TRUE(CreateBlobAs(opponent, drawingKey, std::string(64, '\x11')));
    MakeActiveGame(opponent.userId, 2);
    server->GetFaults().Add({GetParam().kind, 0, nullptr, "mobile_controller/blob/read", drawingKey},
                            GetParam().calls);
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    ASSERT_TRUE(PumpUntil([] { return RecordingStartScreen::Shows("ReadFailed"); }));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
    EXPECT_TRUE(BoardStarts().empty());

    // The server answers again: play reads the four tracks anew and the guess starts.
    server->GetFaults().Clear();
    Controller()->OnPlayButtonClicked(nullptr);
    EXPECT_TRUE(ReachesState(GameboardModel::STATE_GUESSING));
}

const ReadFaultCase kReadFaultCases[] = {
    // The transport sends a dropped read again; the last drop ends it without a reply.
    {"Dropped", gameserver::FaultKind::DropReply, WebRequest::kMaxResends + 1},
    {"ServerError", gameserver::FaultKind::ServerError, 1},
    {"Truncated", gameserver::FaultKind::TruncateBody, 1},
};
INSTANTIATE_TEST_SUITE_P(Faults, ReadFaultTest, ::testing::ValuesIn(kReadFaultCases),
                         [](const ::testing::TestParamInfo<ReadFaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
