// A peer's drawing record that reads as no drawing, on the real guessing board of the game view's screen
// stack: the player is told with the drawing error dialog, whose button leads to the main screen,
// whether the record is cut short or unreadable past its word block.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DrawingTurnFixture.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "game/model/GameData.h"
#include "game/model/MatchData.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/processing/DrawingParser.h"

namespace {

// The signed-in user's id. The received game carries it as user 2, whose turn it is.
constexpr uint64_t kLocal = 11;
constexpr const char* kGameKey = "22:game_peer";

// Records the word and its values but no stroke, so the track ends where the word block ends. The
// noise case appends to exactly this.
std::vector<char> wordBlock() {
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord("flower");
    recorder.recordCurrValues(2, 3);
    recorder.recordDrawingWord();
    return recorder.getDrawingForSubmit();
}

// The word block, then bytes no recorder wrote.
std::vector<char> wordBlockAndNoise() {
    std::vector<char> track = wordBlock();
    // The fixed seed gives the same 61440 bytes on every run, so a failure can be repeated.
    std::mt19937 random(89);
    for (int i = 0; i < 60 * 1024; ++i) track.push_back(static_cast<char>(random() & 0xFF));
    return track;
}

// A stroke whose last move has lost its bytes.
std::vector<char> cutShort() {
    // The move is the last command recorded, so taking one byte off the end damages the move and
    // leaves the word block in front of it readable.
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord("flower");
    recorder.recordDrawingWord();
    DrawingCommand down(4);
    down.x = 40;
    down.y = 40;
    recorder.recordCommand(&down);
    DrawingCommand move(DrawingCommand::PEN_MOVE);
    move.x = 400;
    move.y = 90;
    recorder.recordCommand(&move);
    std::vector<char> track = recorder.getDrawingForSubmit();
    track.pop_back();
    return track;
}

// Holds a function rather than the bytes, so the recorder runs inside the test body and not while
// gtest registers the cases.
struct PeerRecordCase {
    const char* name;
    std::vector<char> (*record)();
};

// The first base brings the running game view and the tap helpers, the second only adds GetParam()
// to it.
class UnreadablePeerDrawingTest : public boardtest::DrawingTurnFixture,
                                  public ::testing::WithParamInterface<PeerRecordCase> {
protected:
    void SetUp() override {
        DrawingTurnFixture::SetUp();
        // The user id is a global setting that outlives the test, so it is saved before being
        // overwritten and put back in TearDown.
        savedUser = GameSettings::GetMobileUserID();
        GameSettings::SetMobileUserID(kLocal);
        // The cast makes the lambda itself return an AbstractModel pointer instead of a MatchData
        // pointer.
        Model::sharedModel()->addFactory(Model::MATCH_DATA,
                                         [] { return static_cast<AbstractModel*>(MatchData::create()); });
        Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
        // The real controller must be in place before the test switches to the guessing state, as
        // the dialog under test comes out of that state.
        gameboard->setController(GameboardModel::STATE_GUESSING, GameboardGuessingController::create());
    }
    void TearDown() override {
        // The view goes down first, while the game is still in the manager. Only then is the game
        // list cleared.
        DrawingTurnFixture::TearDown();
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        GameSettings::SetMobileUserID(savedUser);
    }

    // The peer's game, its drawing waiting for the local player's guess.
    void receive(const std::vector<char>& record) {
        auto* game = new GameData();
        game->SetGameKey(kGameKey);
        // User 1 is the peer who drew, so the track goes on that user. User 2 is the local player
        // and also the current player, which makes the game one to be guessed here.
        game->GetUser(1).UserID = 22;
        game->GetUser(2).UserID = kLocal;
        game->GetUser(1).drawingTrack.assign(record.begin(), record.end());
        game->SetCurrentPlayer(2);
        // The game is filled in completely before it is added, and added before its key is made
        // active.
        GameDataManager::GetInstance()->AddNewGameToList(game);
        GameDataManager::GetInstance()->SetActiveGameID(kGameKey);
    }

    uint64_t savedUser = 0;
};

TEST_P(UnreadablePeerDrawingTest, ShowsTheDrawingErrorAndLeadsToTheMainScreen) {
    const std::vector<char> record = GetParam().record();
    {
        // Confirms the premise of each case with a parser of its own: the track as a whole is
        // invalid, yet its word can still be read. Without the second check a record broken from
        // its first byte would pass as well.
        DrawingParser parser;
        parser.setData(record);
        ASSERT_FALSE(parser.getIsValid());
        ASSERT_EQ(parser.getWord(), "flower") << "the word block reads";
    }
    receive(record);
    gameboard->setState(GameboardModel::STATE_GUESSING, false, false);
    frames(12);
    // The cast gives null both for an empty stack and for a screen of another kind, so the
    // assertion below covers the two.
    auto* guessing = dynamic_cast<AbstractGameboardScreen*>(
        ScreenManager::sharedManager()->getNavController()->getCurrentNode());
    ASSERT_NE(guessing, nullptr);
    ASSERT_NE(guessing->getInfoView(), nullptr);
    // The board first waits behind its info view. The dialog is looked for only after this tap has
    // let the player through.
    tapNode(guessing->getInfoView()->getTapToPanel());
    frames(30);

    ASSERT_NE(errorDialog(), nullptr) << "the player is told";
    EXPECT_NE(findLabel(errorDialog(), text("errors.default.message")), nullptr);
    // Fails if no such button text is found in the dialog, so the state check below can't pass
    // without a real tap.
    ASSERT_TRUE(tapText(errorDialog(), text("errors.default.button")));
    frames(12);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(errorDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Records, UnreadablePeerDrawingTest,
                         ::testing::Values(PeerRecordCase{"WordBlockAnd60KBOfNoise", &wordBlockAndNoise},
                                           PeerRecordCase{"CutShort", &cutShort}),
                         [](const ::testing::TestParamInfo<PeerRecordCase>& info) {
                             // Gives each case a readable test name instead of its index.
                             return std::string(info.param.name);
                         });

}  // namespace
