// One guessing turn against the loopback game server: whatever the server does to the calls, the turn
// is scored once, its guess track and record are stored once, and the server, the client's blob cache
// and its memory agree.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CurrencyManager.h"
#include "GameDataManager.h"
#include "GuessTurnFixture.h"
#include "NetworkInfo.h"
#include "ServerBlob.h"
#include "base/NotificationCenter.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"

namespace {

using gameserver::FaultKind;
using gametest::CountOf;

// Both paths are written without a leading slash; CallsTo adds it when it searches the received
// targets.
constexpr char kCas[] = "mobile_controller/blob/cas";
constexpr char kReward[] = "mobile_controller/reward";
// Long enough for several moves: about 250 ticks, with moves at 50, 100, 150, 200 and the last
// tick.
constexpr float kDrawingSeconds = 4.0f;

class GuessTurnServerTest : public gametest::GuessTurnTest {
protected:
    // The guess track the client recorded, as bytes.
    std::string Recorded() {
        // The recorder's buffer is copied, so the returned string keeps its value when the
        // recorder goes on to another turn.
        std::vector<char>& bytes = board->getGuessingRecorder()->getGuessForSubmit();
        return std::string(bytes.begin(), bytes.end());
    }

    // Passes on the game in memory as JSON with its revision, to be compared with the other
    // holders of the record. The revision argument is the one expected after the turn.
    void ExpectRecordAgreement(long long revision, int storedMoves) {
        ExpectGameAgreement(key, g->ToJson(), static_cast<long long>(g->GetRevision()), revision, storedMoves);
    }

    // The track has three holders: the server, the blob cache and the game's own guessBlob. All
    // must be at the same revision, and the bytes on the server must equal what the recorder made.
    // A revision left behind in guessBlob would make the next store start from the wrong number.
    void ExpectGuessTrackAgreement(long long revision) {
        const gametest::Held onServer = ServerHolds(guessKey);
        const gametest::Held inCache = CacheHolds(guessKey);
        // Without a blob on the server the comparisons below would have nothing to compare, so
        // this one check ends the helper.
        ASSERT_TRUE(onServer.found);
        EXPECT_EQ(onServer.revision, revision);
        EXPECT_EQ(onServer.data, Recorded());
        EXPECT_TRUE(inCache.found);
        EXPECT_EQ(inCache.revision, revision);
        EXPECT_EQ(inCache.data, onServer.data);
        EXPECT_EQ(g->GetLocalUser()->guessBlob->GetRevision(), revision);
    }

    // One right guess as the record, the server and the balance show it.
    void ExpectScoredOnce(unsigned points, long long coins) {
        EXPECT_EQ(g->GetCurrentScore(), points);
        // A fresh game has a streak of 1, so one right guess makes it 2.
        EXPECT_EQ(g->GetCurrentStreak(), 2u);
        EXPECT_EQ(g->GetLocalUser()->LifetimeStats.CorrectGuesses, 1.0) << "one right guess";
        EXPECT_EQ(g->GetLocalUser()->LifetimeStats.TotalGuesses, 1.0);
        // The server's balance and the client's count are checked separately, because a lost reply
        // can leave one of them behind.
        EXPECT_EQ(CoinsOnServer(), coins);
        EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), coins);
        ExpectGuessTrackAgreement(2);
        ExpectRecordAgreement(2, 1);
        EXPECT_EQ(multipleLoginErrors, 0);
        EXPECT_EQ(saveErrors, 0);
        EXPECT_EQ(g->GetGameMode(), 1) << "the client draws next";
    }
};

// One row of the scoring table. Points and coins are separate columns because they can differ for
// the same word value.
struct ScoreCase {
    const char* name;
    int difficulty;
    int wordValue;
    unsigned points;
    long long coins;
};

// Takes the turn helpers from the fixture and the row from WithParamInterface, so each row gets
// its own SetUp and server blobs.
class RightGuessScores : public GuessTurnServerTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(RightGuessScores, PointsByDifficultyCoinsByWordValueAndTheTrackAsRecorded) {
    const ScoreCase& row = GetParam();
    StartTurn(gametest::MakeDrawingTrack("CAT", row.difficulty, row.wordValue, kDrawingSeconds));
    GuessRightAndSettle("CAT");
    ExpectScoredOnce(row.points, row.coins);
}

// Points equal the word value in these rows, and so do the coins up to 7. The value 12 row still
// scores 12 points but pays 1 coin. The lambda turns the row's name into the test's suffix, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codes, RightGuessScores,
                         ::testing::Values(ScoreCase{"Code0", 0, 1, 1, 1}, ScoreCase{"Code1", 1, 2, 2, 2},
                                           ScoreCase{"Code2", 2, 3, 3, 3}, ScoreCase{"Code3", 3, 7, 7, 7},
                                           ScoreCase{"Code3ValueTwelvePaysOneCoin", 3, 12, 12, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The number of calls is kept per fault because it differs with the fault, while the final state
// expected of the turn is the same for all rows.
struct StoreFaultCase {
    const char* name;
    FaultKind fault;
    // Store calls of the guess track that reach the server.
    int stores;
};

class GuessTrackStoreFaults : public GuessTurnServerTest, public ::testing::WithParamInterface<StoreFaultCase> {};

// A refused store is sent again; a store whose reply was lost is read back, not sent twice.
TEST_P(GuessTrackStoreFaults, TheTurnIsStoredOnceWithoutADialog) {
    // The fault is armed before the turn starts and is tied to the guess track's key, so the store
    // of the game record does not use it up.
    Arm(GetParam().fault, kCas, guessKey);
    StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, kDrawingSeconds));
    GuessRightAndSettle("CAT");
    // This counts calls received, not writes accepted. ExpectScoredOnce then demands revision 2,
    // so even with two calls just one write may have taken effect.
    EXPECT_EQ(CallsTo(kCas, guessKey), GetParam().stores);
    ExpectScoredOnce(2, 2);
}

// ServerError refuses the first call, so a second is needed. StoredThenServerError has already
// written the track when it reports failure, and no further store call may follow.
INSTANTIATE_TEST_SUITE_P(Rows, GuessTrackStoreFaults,
                         ::testing::Values(StoreFaultCase{"ServerError", FaultKind::ServerError, 2},
                                           StoreFaultCase{"StoredReplyDropped", FaultKind::CarryOutThenDropReply, 2},
                                           StoreFaultCase{"StoredThenServerError",
                                                          FaultKind::CarryOutThenServerError, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuessTurnServerTest, OtherBytesStoredFirstShowTheMultipleLoginErrorOnce) {
    // This store is accepted against revision 1 and moves the server on, while the client's
    // guessBlob still says 1. The turn's own store is therefore built on an outdated revision and
    // conflicts with different bytes.
    ASSERT_EQ(StoreAs(sessionA, guessKey, "another device's guess", 1), "");
    StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, kDrawingSeconds));
    GuessRightAndSettle("CAT");
    EXPECT_EQ(multipleLoginErrors, 1);
    EXPECT_EQ(saveErrors, 0);
    // The bytes stored first must survive; the client may not overwrite them after the conflict.
    EXPECT_EQ(ServerHolds(guessKey).data, "another device's guess");
    EXPECT_EQ(CoinsOnServer(), 0) << "no reward for a track the server did not take";
}

TEST_F(GuessTurnServerTest, ARewardWhoseReplyWasLostRaisesTheCoinsOnce) {
    // The empty key leaves the fault tied to the reward path alone. The server pays and then drops
    // its reply, so a client that simply asked again could be paid twice: the word value 3 must
    // end as 3 coins on both sides, not 6.
    Arm(FaultKind::CarryOutThenDropReply, kReward, "");
    StartTurn(gametest::MakeDrawingTrack("CAT", 2, 3, kDrawingSeconds));
    GuessRightAndSettle("CAT");
    ExpectScoredOnce(3, 3);
}

// Words of the word list are in lower case; the rack spells with the capitals it shows.
TEST_F(GuessTurnServerTest, TheRacksCapitalsGuessAWordDrawnInLowerCase) {
    // The track holds cat while the guess posted is CAT, so the comparison has to ignore case for
    // the turn to score.
    StartTurn(gametest::MakeDrawingTrack("cat", 1, 2, kDrawingSeconds));
    GuessRightAndSettle("CAT");
    ExpectScoredOnce(2, 2);
}

// The connection drops between the right guess and its confirmation.
TEST_F(GuessTurnServerTest, OfflineAtConfirmationTheResultsShowAndTheTurnIsStoredOnceBackOnline) {
    StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, kDrawingSeconds));
    Tap();
    SurfaceIdle();
    Guess("CAT");
    // The switch comes after the guess was accepted but before any frame has run, so the
    // confirmation itself happens offline.
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE);
    Frames(1.1f);
    // The second stretch of frames gives the results time to begin after the confirmation.
    Frames(1.0f);
    EXPECT_EQ(board->getResult(), 1) << "the success results are on their way";
    // The score is already counted in memory while the server's track is still at revision 1. The
    // later check for 2 points shows that going back online stores the turn without scoring it
    // again.
    EXPECT_EQ(g->GetCurrentScore(), 2u);
    EXPECT_EQ(ServerHolds(guessKey).revision, 1);
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
    ASSERT_TRUE(Settle());
    ExpectScoredOnce(2, 2);
}

// The skip corner's give-up popup posts its pass even after the word was found.
TEST_F(GuessTurnServerTest, APassAfterARightGuessChangesNothing) {
    StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, kDrawingSeconds));
    Tap();
    SurfaceIdle();
    Guess("CAT");
    // The first pass falls between the guess and its confirmation, the second after the
    // confirmation. Neither may turn the success into a give-up or cause another store.
    Pass();
    Frames(1.1f);
    Pass();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CallsTo(kCas, guessKey), 1);
    ExpectScoredOnce(2, 2);
}

TEST_F(GuessTurnServerTest, AWrongGuessThenGuessLaterStoresNothingAndShowsTheMainScreen) {
    StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, kDrawingSeconds));
    Tap();
    Guess("DOG");
    Frames(0.5f);
    cocos2d::__NotificationCenter::getInstance()->postNotification("GameboardNotification_GuessLater");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(board->getState(), GameboardModel::STATE_MAIN);
    // The empty key widens the count to every blob, so this also rules out a store of the game
    // record.
    EXPECT_EQ(CallsTo(kCas, ""), 0);
    EXPECT_EQ(ServerHolds(guessKey).revision, 1);
    EXPECT_EQ(ServerHolds(key).revision, 1);
    EXPECT_EQ(g->GetCurrentScore(), 0u);
}

TEST_F(GuessTurnServerTest, AGiveUpBeginsTheStreakOnceAndItsRefusedStoreIsSentAgain) {
    // The game had a streak of 5 before this turn.
    for (int i = 0; i < 4; ++i) g->OnStreakContinued();
    ASSERT_EQ(g->GetCurrentStreak(), 5u);
    Arm(FaultKind::ServerError, kCas, guessKey);
    StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, kDrawingSeconds));
    Tap();
    Frames(0.5f);
    Pass();
    ASSERT_TRUE(Settle());
    // The pair shows that the streak was reset once: 5 moved to the last streak and 1 began. A
    // retry that repeated the reset could put 1 in the last streak as well.
    EXPECT_EQ(g->GetCurrentStreak(), 1u);
    EXPECT_EQ(g->GetLastStreak(), 5u);
    EXPECT_EQ(ServerHolds(guessKey).revision, 2);
    EXPECT_EQ(ServerHolds(guessKey).data, Recorded());
    ExpectRecordAgreement(2, 1);
    EXPECT_EQ(CoinsOnServer(), 0);
    EXPECT_EQ(multipleLoginErrors, 0);
}

// Two give-ups made while offline, in two games: each game's turn is stored once back online.
TEST_F(GuessTurnServerTest, TurnsOfTwoGamesWaitingForTheConnectionAreBothStored) {
    const std::string key2 = std::to_string(userA) + ":game_g2";
    const std::string guessKey2 = std::to_string(userA) + ":guess_g2";
    // The second game needs its own guess track blob at revision 1, just as SetUp made for the
    // first, or its store would have no matching revision to build on.
    ASSERT_EQ(CreateBlob(sessionA, guessKey2, ""), "");
    GameData initial;
    initial.GetUser(1).UserID = userA;
    initial.GetUser(1).GuessTrackKey = guessKey2;
    initial.GetUser(2).UserID = userB;
    initial.GetUser(2).DrawingKey = std::to_string(userB) + ":drawing_g2";
    initial.SetCurrentPlayer(1);
    initial.SetPendingDrawingPlayer(2);
    ASSERT_EQ(CreateBlob(sessionA, key2, initial.ToJson()), "");
    // Loading needs the connection, so the second game is fetched and settled before the test goes
    // offline.
    GameData* g2 = GameDataManager::GetInstance()->LoadGame(key2.c_str(), false);
    ASSERT_TRUE(cctest::pumpUntil([g2] { return g2->GetRevision() == 1; }));
    ASSERT_TRUE(Settle());
    auto guessBlob2 = std::make_unique<ServerBlob>(guessKey2.c_str(), "");
    guessBlob2->SetRevision(1);
    g2->GetLocalUser()->guessBlob = std::move(guessBlob2);

    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE);
    StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, kDrawingSeconds));
    Tap();
    Frames(0.5f);
    Pass();
    // The first track is copied now because the second turn records over the same board's
    // recorder.
    const std::string firstTrack = Recorded();
    // The first turn is left before the active game changes, so that its ending still belongs to
    // the first game.
    board->setState(GameboardModel::STATE_MAIN, false, false);

    GameDataManager::GetInstance()->SetActiveGameID(key2);
    // StartTurn works on the first game and its drawing blob, so its steps are done by hand here
    // for the second. No drawing goes to the server, as a give-up earns no reward that would need
    // one.
    const std::vector<char> drawing = gametest::MakeDrawingTrack("DOG", 1, 2, kDrawingSeconds);
    g2->GetOtherUser()->drawingTrack.assign(drawing.begin(), drawing.end());
    board->setState(GameboardModel::STATE_GUESSING, false, false);
    Tap();
    Frames(0.5f);
    Pass();
    board->setState(GameboardModel::STATE_MAIN, false, false);

    // Both turns are waiting at this point, and one return of the connection must send the two of
    // them. Keeping only the latest would leave the first track at revision 1.
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ServerHolds(guessKey).revision, 2) << "the first game's turn was dropped";
    EXPECT_EQ(ServerHolds(guessKey).data, firstTrack);
    EXPECT_EQ(ServerHolds(guessKey2).revision, 2);
    ExpectRecordAgreement(2, 1);
    // The second game is checked with its own key and object, since ExpectRecordAgreement is bound
    // to the first.
    ExpectGameAgreement(key2, g2->ToJson(), static_cast<long long>(g2->GetRevision()), 2, 1);
    EXPECT_EQ(multipleLoginErrors, 0);
    EXPECT_EQ(saveErrors, 0);
}

}  // namespace
