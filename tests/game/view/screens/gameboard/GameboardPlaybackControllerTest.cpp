// The replay of state 3 driven by scripted frames: the board's calls are written down.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameDataManager.h"
#include "GameSettings.h"
#include "ServerBlob.h"
#include "StartNextTurnScene.h"
#include "game/model/GameData.h"
#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/model/gameboard/processing/HostileTracks.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/panels/PanelFixture.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/ReplayGame.h"
#include "support/PeakHeap.h"
#include "support/SpriteSheetFixture.h"

namespace {

constexpr uint64_t kLocal = boardtest::kReplayLocal;

// Stands in for the replay screen: the controller calls it through the Board interface, and it
// appends to plain logs that the tests read back. It posts no notifications, so whatever a real
// board would send has to be posted by the test.
class RecordingBoard : public GameboardPlaybackController::Board {
public:
    // Copies the type alone and keeps no pointer to the command. One entry per command lets a test
    // compare the size before and after an update to get that frame's work.
    void processRemoteDrawingCommands(const DrawingParser::Commands& commands, bool) override {
        for (const auto& command : commands) drawn.push_back(command->type);
    }
    void processRemoteGuessingCommands(const GuessingParser::Commands& commands) override {
        guessed += static_cast<int>(commands.size());
    }
    void showIncorrectGuess() override { calls.push_back("incorrect"); }
    void showCorrectGuess() override { calls.push_back("correct"); }
    void doPageTearSuccess() override { calls.push_back("tear success"); }
    void doPageTearFailure() override { calls.push_back("tear failure"); }
    void OnTapToStart() override { calls.push_back("tap"); }

    // Command types in the order of delivery, across all updates of the test, a second replay
    // included.
    std::vector<uint32_t> drawn;
    int guessed = 0;
    // Kept in call order, so back() is the latest event; it needs at least one earlier call, which
    // the "tap" entry provides once the turn has started.
    std::vector<std::string> calls;
};

// "cat": pen down at recorded time 0, moves at 0.1 s and 0.2 s, pen up at 0.3 s.
std::vector<char> drawingTrack() {
    // The recorder stamps a command with its running clock, so the order of calls decides the
    // times.
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord("cat");
    recorder.recordDrawingWord();
    const uint32_t types[] = {4, DrawingCommand::PEN_MOVE, DrawingCommand::PEN_MOVE, 5};
    for (int i = 0; i < 4; ++i) {
        DrawingCommand command(types[i]);
        command.x = 10.0f + 20 * i;
        command.y = 50;
        // Recorded before the clock moves on: command i lands at i x 0.1 s with x = 10 + 20i, so
        // the pen up is at 0.3 s and x 70. The last update adds time but no record.
        recorder.recordCommand(&command);
        recorder.update(0.1f);
    }
    return recorder.getDrawingForSubmit();
}

// A move at 0.3 s, then (when given up) the give-up at 0.5 s.
std::vector<char> guessTrack(bool givenUp) {
    GuessingRecorder recorder;
    recorder.startRecording(1.0f);
    // Here the clock moves before the record, unlike in drawingTrack, which puts the move at 0.3 s
    // instead of 0.
    recorder.update(0.3f);
    GuessingCommand move(GuessingCommand::MOVE);
    recorder.recordCommand(&move);
    if (givenUp) {
        // Adds to the 0.3 s already run, giving 0.5 s. Without this branch the track simply ends
        // after its move, which the controller takes as a correct guess.
        recorder.update(0.2f);
        GuessingCommand giveUp(GuessingCommand::GIVE_UP);
        recorder.recordCommand(&giveUp);
    }
    return recorder.getGuessForSubmit();
}

// Puts a real playback controller into the gameboard model with the recording board behind it.
// Time reaches the controller in two ways: update() called directly moves the tracks, while
// frames() runs the engine's frames and with them the one-second timers.
class GameboardPlaybackControllerTest : public panelstest::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // The process has one screen stack, made by whoever asks first: made here without a scene,
        // it would keep none of the screens that later tests show.
        ScreenManager::setGameSceneSource([] { return cocos2d::Director::getInstance()->getRunningScene(); });
        // User id, game data and error queue belong to the process, not to the test, so they are
        // set or emptied here and again in TearDown.
        GameSettings::SetMobileUserID(kLocal);
        ErrorPopup::ResetQueue();
        GameDataManager::GetInstance()->Clear();
        controller = GameboardPlaybackController::create();
        gameboard->setController(GameboardModel::STATE_PLAYBACK, controller);
        // The controller gets the address of a fixture member, so the playback state must be left
        // before the fixture is destroyed; TearDown does that first.
        controller->setBoard(&board);
    }
    void TearDown() override {
        // Leaves playback while the board, the game data and the screens still exist, since
        // leaving the state may touch them.
        gameboard->setState(GameboardModel::STATE_NONE, false, false);
        // The replay board the start asked for goes with this test, rack and all.
        ScreenManager::sharedManager()->clearScreen();
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        GameSettings::SetMobileUserID(0);
        ErrorPopup::ResetQueue();
        PanelFixture::TearDown();
    }
    // Game G, in which the opponent guessed at the local player's drawing.
    GameData* makeGame(const std::vector<char>& drawing, const std::vector<char>& guess) {
        return boardtest::makeReplayGame(drawing, guess);
    }
    // The game has to be in place before the state changes: entering playback with no game ends on
    // the main screen with an error, as the NoGame case shows.
    void startReplay(bool givenUp = false) {
        makeGame(drawingTrack(), guessTrack(givenUp));
        gameboard->setState(GameboardModel::STATE_PLAYBACK, false, false);
        ASSERT_TRUE(controller->isActive());
    }
    // Posts the notification directly, with no touch or card involved; delivery is synchronous, so
    // the board's "tap" entry is there when this returns.
    void tapToStart() {
        cocos2d::__NotificationCenter::getInstance()->postNotification(
            GameboardNotificationNames::TapToStart);
    }
    // The word travels as a bare char pointer dressed up as a Ref. A receiver must cast it back
    // and must not retain it or call it as an object. The pointer has to stay valid during the
    // post, which string literals do.
    void submit(const char* guess) {
        cocos2d::__NotificationCenter::getInstance()->postNotification(
            GameboardNotificationNames::SubmitGuess,
            reinterpret_cast<cocos2d::Ref*>(const_cast<char*>(guess)));
    }
    // The comparison adds 1 for a match and 0 otherwise.
    int drawnOf(uint32_t type) const {
        int count = 0;
        for (uint32_t t : board.drawn) count += t == type;
        return count;
    }

    GameboardPlaybackController* controller = nullptr;
    RecordingBoard board;
};

TEST_F(GameboardPlaybackControllerTest, NothingMovesBeforeTheFirstTap) {
    startReplay();
    // Two seconds in all, far beyond the 0.3 s track even at normal speed, so an empty log can
    // come only from waiting for the tap.
    for (int i = 0; i < 20; ++i) controller->update(0.1f);
    EXPECT_TRUE(board.drawn.empty());
    EXPECT_EQ(board.guessed, 0);
    tapToStart();
    controller->update(0.2f);
    EXPECT_EQ(board.calls, std::vector<std::string>{"tap"});
    EXPECT_EQ(drawnOf(5), 1) << "0.2 s at four times speed plays 0.8 s of the drawing";
}

TEST_F(GameboardPlaybackControllerTest, AStallCountsAsOneFrameAtFourTimesSpeed) {
    startReplay();
    tapToStart();
    // Counted as 1/60 s, the frame plays about 0.067 s of the track, short of the first move at
    // 0.1 s. Taken at face value it would play 2 s and reach the pen up. The 0.2 s frames of the
    // other tests are not cut down this way.
    controller->update(0.5f);
    EXPECT_FALSE(board.drawn.empty()) << "the track's opening records play at once";
    EXPECT_EQ(drawnOf(DrawingCommand::PEN_MOVE), 0) << "1/60 s x 4, not 2 s, of the drawing";
    EXPECT_EQ(drawnOf(5), 0);
}

// The rack spells in capitals; the word of the track is lower case.
TEST_F(GameboardPlaybackControllerTest, AWrongWordKeepsTheSpeedARightOneIsCorrectASecondLater) {
    startReplay();
    tapToStart();
    submit("DOG");
    EXPECT_EQ(board.calls.back(), "incorrect");
    EXPECT_FLOAT_EQ(controller->getDrawingSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(controller->getGuessSpeed(), 4.0f);
    EXPECT_FALSE(controller->isFastFinish());
    submit("CAT");
    EXPECT_EQ(board.calls.back(), "correct");
    EXPECT_TRUE(controller->isFastFinish());
    EXPECT_FALSE(controller->isOutcomeDecided());
    controller->setPause(true);  // only the timer runs now
    // 59 frames make 0.983 s, just under the second; the two after them bring it to 1.017 s, so
    // the check brackets the moment the timer fires.
    frames(59, 1.0f / 60);
    EXPECT_FALSE(controller->isOutcomeDecided());
    frames(2, 1.0f / 60);
    EXPECT_TRUE(controller->wasGuessCorrect());
}

TEST_F(GameboardPlaybackControllerTest,
       ATrackEndingWithoutGiveUpIsCorrectAndTearsThePageASecondAfterTheDrawing) {
    startReplay();
    tapToStart();
    // One update plays 0.8 s, past the guess track's end at 0.3 s. The bound of ten keeps a
    // controller that never decides from hanging the test.
    for (int i = 0; i < 10 && !controller->isOutcomeDecided(); ++i) controller->update(0.2f);
    EXPECT_TRUE(controller->wasGuessCorrect());
    // Short frames give the drawing a further 0.33 s at four times speed, enough to deliver
    // whatever is left up to the pen up.
    for (int i = 0; i < 5; ++i) controller->update(1.0f / 60);
    EXPECT_EQ(drawnOf(5), 1);
    // 50 frames are 0.83 s, before the tear is due; the next 20 bring the total to 1.17 s, after
    // it.
    frames(50, 1.0f / 60);
    EXPECT_TRUE(std::find(board.calls.begin(), board.calls.end(), "tear success") == board.calls.end());
    frames(20, 1.0f / 60);
    EXPECT_TRUE(std::find(board.calls.begin(), board.calls.end(), "tear success") != board.calls.end());
    EXPECT_EQ(gameboard->getResult(), 1);
}

// The replay board posts the pass 1.0 s after it shows the give-up; the end of the track comes first.
TEST_F(GameboardPlaybackControllerTest, AGivenUpTrackIsNeverCorrectAndEndsInTheFailureSequence) {
    startReplay(true);
    tapToStart();
    // Plays up to 8 s, well past the give-up at 0.5 s, yet the outcome stays open: reaching the
    // end of a given-up track decides nothing until the pass arrives.
    for (int i = 0; i < 10; ++i) controller->update(0.2f);
    EXPECT_FALSE(controller->wasGuessCorrect());
    EXPECT_FALSE(controller->isOutcomeDecided());
    // Posted by hand in place of the replay board. The failure tear and result 2 follow within the
    // post itself, with no frame in between.
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::Pass);
    EXPECT_FALSE(controller->wasGuessCorrect());
    EXPECT_EQ(board.calls.back(), "tear failure");
    EXPECT_EQ(gameboard->getResult(), 2);
}

// The delayed step still outstanding when the replay is left: the second between a right guess and
// its outcome, or the second between the drawing's end and the page tear.
enum class PendingStep { CorrectGuessTimer, SuccessStep };

// The name becomes the suffix of the generated test's name, so it has to be unique in the list and
// made of letters, digits or underscores.
struct PendingStepCase {
    const char* name;
    PendingStep step;
};

class PlaybackPendingStep : public GameboardPlaybackControllerTest,
                            public ::testing::WithParamInterface<PendingStepCase> {};

// Left with a step still pending and started again at once: the new replay, active and waiting for
// its tap, hears nothing of the old one.
TEST_P(PlaybackPendingStep, NeverRunsIntoTheNextReplay) {
    startReplay();
    tapToStart();
    if (GetParam().step == PendingStep::CorrectGuessTimer) {
        submit("cat");
    } else {
        // Same steps as in the page tear test, stopping before its one-second wait has run.
        for (int i = 0; i < 10 && !controller->isOutcomeDecided(); ++i) controller->update(0.2f);
        for (int i = 0; i < 5; ++i) controller->update(1.0f / 60);
        // The pen up has been delivered, so the drawing is through and the tear is what remains
        // pending.
        ASSERT_EQ(drawnOf(5), 1);
    }
    // No frame runs between leaving and entering again, so an old timer gets no chance to fire
    // harmlessly while no replay is active.
    gameboard->setState(GameboardModel::STATE_NONE, false, false);
    gameboard->setState(GameboardModel::STATE_PLAYBACK, false, false);
    ASSERT_TRUE(controller->isActive());
    // Drops the first replay's entries, its "tap" among them; anything found later was called
    // after the restart.
    board.calls.clear();
    // 1.5 s outlasts both one-second delays, so a step left over from the old replay would have
    // fired by now.
    frames(90, 1.0f / 60);
    EXPECT_FALSE(controller->isOutcomeDecided());
    EXPECT_EQ(gameboard->getResult(), 0);
    EXPECT_TRUE(board.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, PlaybackPendingStep,
                         ::testing::Values(PendingStepCase{"CorrectGuessTimer",
                                                           PendingStep::CorrectGuessTimer},
                                           PendingStepCase{"SuccessStep", PendingStep::SuccessStep}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode is what GetGameMode must report for the prepared game; next is the state expected once
// GO is tapped.
struct ModeCase {
    const char* name;
    int mode;
    GameboardModel::State next;
};

class PlaybackDoneAnimation : public GameboardPlaybackControllerTest,
                              public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PlaybackDoneAnimation, MovesOnByTheGameMode) {
    startReplay();
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    // Starts the cases from the same point, with no guess track pending. Mode 1 needs nothing
    // more; mode 3 puts the pending player back.
    game->ClearPendingGuessTrackPlayer();
    switch (GetParam().mode) {
        case 2:
            game->SetPendingDrawingPlayer(2);
            break;
        case 3:
            game->SetPendingGuessTrackPlayer(2);
            break;
        case 5:
            // A zero id leaves the second seat without a player, which yields mode 5.
            game->GetUser(2).UserID = 0;
            break;
        default:
            break;
    }
    // Checks the preparation itself, so that a change in how the mode is worked out fails here and
    // not as a wrong next state.
    ASSERT_EQ(game->GetGameMode(), GetParam().mode);
    // The result sequence's last scene over the board; the player taps its GO.
    cctest::SheetFrame art;
    // The source size equals the frame size, so the sprite is untrimmed and the button has a real
    // 64 x 24 area to hit.
    art.name = "bluebutton.png";
    art.width = art.sourceWidth = 64;
    art.height = art.sourceHeight = 24;
    cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        cctest::writeSpriteSheet(folder, "go_sheet", cctest::makeSpriteSheet({art}, 64), 1));
    StartNextTurnScene* next = StartNextTurnScene::create(1);
    ASSERT_NE(next, nullptr);
    // The director switches to a pushed scene at its next frame, hence the frames before the
    // button is looked up and tapped.
    cocos2d::Director::getInstance()->pushScene(next);
    frames(2);
    cocos2d::Node* go = next->getChildByName("go");
    ASSERT_NE(go, nullptr);
    // The node's middle in world coordinates, so the tap does not depend on its anchor or on where
    // its parents stand.
    const cocos2d::Vec2 at = go->convertToWorldSpace(
        cocos2d::Vec2(go->getContentSize().width / 2, go->getContentSize().height / 2));
    tap(at.x, at.y);
    EXPECT_EQ(gameboard->getState(), GetParam().next);
    frames(2);
    // The scene may already be freed here; the pointer is compared but not followed.
    EXPECT_NE(cocos2d::Director::getInstance()->getRunningScene(), next);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaybackDoneAnimation,
                         ::testing::Values(ModeCase{"Guess", 2, GameboardModel::STATE_GUESSING},
                                           ModeCase{"Replay", 3, GameboardModel::STATE_PLAYBACK},
                                           ModeCase{"Draw", 1, GameboardModel::STATE_WORD_SELECT},
                                           ModeCase{"NoOpponent", 5, GameboardModel::STATE_PLAYBACK}),
                         [](const auto& info) { return std::string(info.param.name); });

// When game is false the other flags are not read. tooLong defaults to false so that the ordinary
// cases can leave it out.
struct BadTrackCase {
    const char* name;
    bool game;
    bool cutDrawing;
    bool guess;
    bool tooLong = false;
};

class PlaybackBadTrack : public GameboardPlaybackControllerTest,
                         public ::testing::WithParamInterface<BadTrackCase> {};

TEST_P(PlaybackBadTrack, ShowsTheErrorAndGoesToTheMainScreen) {
    if (GetParam().game) {
        // 10 << 20 is 10,485,760 bytes of drawing, which has to be refused before any of it
        // reaches the board.
        std::vector<char> drawing = GetParam().tooLong ? hostile::longTrack(10 << 20) : drawingTrack();
        // Takes three bytes off the end, leaving a track whose beginning is still intact.
        if (GetParam().cutDrawing) drawing.resize(drawing.size() - 3);
        makeGame(drawing, GetParam().guess ? guessTrack(false) : std::vector<char>());
    }
    gameboard->setState(GameboardModel::STATE_PLAYBACK, false, false);
    // Updating goes on after the failure to show that a refused replay stays refused: nothing is
    // drawn and no result appears.
    for (int i = 0; i < 10; ++i) controller->update(0.2f);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
    EXPECT_TRUE(ErrorPopup::IsShowing());
    stepFrame();
    auto* dialog = scene()->getChildByTag(10);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(controller->wasGuessCorrect());
    EXPECT_EQ(gameboard->getResult(), 0);
    EXPECT_TRUE(board.drawn.empty());
}

INSTANTIATE_TEST_SUITE_P(Tracks, PlaybackBadTrack,
                         ::testing::Values(BadTrackCase{"NoGame", false, false, false},
                                           BadTrackCase{"CutDrawing", true, true, true},
                                           BadTrackCase{"NoGuessTrack", true, false, false},
                                           BadTrackCase{"TenMegabyteDrawing", true, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Hostile tracks ---

enum class Hurry { Skip, GuessEnds };

// The tracks are given as functions, not as data, so the large ones are built when their test runs
// and not when the test list is set up. Lambdas without captures convert to these pointers.
struct HostileCase {
    const char* name;
    std::vector<char> (*drawing)();
    std::vector<char> (*guess)();
    Hurry hurry;
    // Frames the replay may take at most, from its hurry on.
    int frameLimit;
};

std::vector<char> catDrawing() {
    return drawingTrack();
}
// Fixes the argument of guessTrack, since the case holds a function that takes none.
std::vector<char> shortGuess() {
    return guessTrack(false);
}

class PlaybackHostileTrack : public GameboardPlaybackControllerTest,
                             public ::testing::WithParamInterface<HostileCase> {};

// Skipped, or hurried by the end of the guess: every frame hands the board at most a frame's work of
// the drawing and of the guess, the replay ends within its frames, and the heap grows by 64 MB at most.
TEST_P(PlaybackHostileTrack, ReplaysWithinAFrameBudget) {
    const std::vector<char> drawing = GetParam().drawing();
    const std::vector<char> guess = GetParam().guess();
    // Created after the two tracks are built, so that building them is not part of the measured
    // rise, but before the game and the replay are.
    cctest::PeakHeap peak;
    makeGame(drawing, guess);
    gameboard->setState(GameboardModel::STATE_PLAYBACK, false, false);
    ASSERT_TRUE(controller->isActive());
    tapToStart();
    // GuessEnds sets nothing here: the short guess runs out at 0.3 s, about five frames at four
    // times speed, and that hurries the drawing.
    if (GetParam().hurry == Hurry::Skip) controller->setFastPlay(true);
    size_t worstDrawn = 0;
    size_t worstStrokeEdges = 0;
    int worstGuessed = 0;
    int frameCount = 0;
    // Either part may finish first, so the loop waits for both the outcome and the end of the
    // drawing.
    while (!controller->isOutcomeDecided() || controller->getDrawingParser().getIsPlaying()) {
        // Ends the test once the budget is spent, which also stops a replay that would never
        // finish.
        ASSERT_LT(frameCount, GetParam().frameLimit);
        // The logs only grow, so the difference after the update is what this one frame handed
        // over.
        const size_t drawnBefore = board.drawn.size();
        const int guessedBefore = board.guessed;
        controller->update(1.0f / 60);
        ++frameCount;
        size_t strokeEdges = 0;
        for (size_t i = drawnBefore; i < board.drawn.size(); ++i)
            strokeEdges += board.drawn[i] == 4 || board.drawn[i] == 5;
        worstDrawn = std::max(worstDrawn, board.drawn.size() - drawnBefore);
        worstStrokeEdges = std::max(worstStrokeEdges, strokeEdges);
        worstGuessed = std::max(worstGuessed, board.guessed - guessedBefore);
    }
    EXPECT_LE(worstDrawn, DrawingParser::kFrameWork);
    // Pen downs and pen ups are held to about half the number of other commands, so a track made
    // of nothing but tiny strokes cannot fill the whole frame budget with them.
    EXPECT_LE(worstStrokeEdges, DrawingParser::kFrameWork / 2 + 1);
    EXPECT_LE(worstGuessed, static_cast<int>(GuessingParser::kFrameRecords));
    EXPECT_TRUE(controller->wasGuessCorrect());
    // The end record must come last, which shows that the hurry played the track through and did
    // not drop its tail.
    EXPECT_EQ(board.drawn.back(), DrawingCommand::END_OF_TRACK);
    // The limit is checked just where the heap can be measured; elsewhere the frame limits still
    // apply.
    if (cctest::PeakHeap::Available()) {
        EXPECT_LE(peak.Rise(), 64u << 20);
    }
}

// The frame limits also set a least speed: a million guess moves within 1100 frames means more
// than 900 a frame on average. So lowering a per-frame budget can break these cases just as
// raising the work can.
INSTANTIATE_TEST_SUITE_P(
    Tracks, PlaybackHostileTrack,
    ::testing::Values(HostileCase{"MovesOutTo2To31", [] { return hostile::farMoves(350 * 1024); }, shortGuess,
                                  Hurry::Skip, 200},
                      HostileCase{"RandomRecords", [] { return hostile::randomRecords(96 * 1024, 11); },
                                  shortGuess, Hurry::Skip, 2000},
                      HostileCase{"ZeroLengthStrokes", [] { return hostile::zeroLengthStrokes(200000); },
                                  shortGuess, Hurry::GuessEnds, 2000},
                      HostileCase{"MillionGuessMoves", catDrawing,
                                  [] { return hostile::guessMoves(1000000); }, Hurry::Skip, 1100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
