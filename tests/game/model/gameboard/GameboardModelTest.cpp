/*
 * Drives a GameboardModel through chosen sequences of state changes and checks what each change
 * leaves behind. Fake controllers stand in for ten of the states and write their starts and ends
 * into one shared trace, so a test can compare the exact order of calls. The usual path is to
 * enter a starting state, clear the trace, make the change under test, then compare the trace, the
 * back history and the posted notifications. Parameterised tables cover the history, the current
 * word and going back, while single tests cover nested changes, drawing tools and reconnecting.
 */
#include "game/model/gameboard/GameboardModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

using gameboard_test::FakeGameboardController;
using gameboard_test::StateChangeCounter;
using State = GameboardModel::State;
using Trace = std::vector<std::string>;

// States whose controllers the tests install; the others have none.
constexpr State kControlled[] = {GameboardModel::STATE_DRAWING,   GameboardModel::STATE_GUESSING,
                                 GameboardModel::STATE_PLAYBACK,  GameboardModel::STATE_WORD_SELECT,
                                 GameboardModel::STATE_BLITZQUIZ, GameboardModel::STATE_LOGIN,
                                 GameboardModel::STATE_MAIN,      GameboardModel::STATE_GAME_START,
                                 GameboardModel::STATE_COIN_SHOP, GameboardModel::STATE_BOMB_SHOP};

// Holds the model and its fakes apart from any gtest base, so that plain and parameterised tests
// can both inherit the same setup.
class GameboardModelFixture {
protected:
    GameboardModelFixture() : model(static_cast<GameboardModel*>(GameboardModel::create())) {
        for (State state : kControlled) {
            auto* controller = new FakeGameboardController(state, &trace);
            controllers[state] = controller;
            model->setController(state, controller);
        }
    }

    FakeGameboardController* controller(State state) { return controllers[state]; }

    // Applies the calls in order, each without animation. States are plain ints so that a table
    // can also name values that have no controller, such as 7 or 99.
    void enter(const std::vector<std::pair<int, bool>>& calls) {
        for (auto [state, push] : calls) model->setState(static_cast<State>(state), false, push);
    }

    // Must run after the starting state has been entered, because a state change can itself clear
    // the word. The id 17 lets a test tell an invalidated item from one that was reset.
    void setWord() {
        WordListItem item;
        item.id = 17;
        item.isValid = true;
        model->setWordItem(item);
        model->setWord("cat");
        model->setCategory("animals");
    }

    // The fakes keep a pointer to this trace. It is declared before the model, so it is destroyed
    // after it and is still there while the model is torn down.
    Trace trace;
    std::unique_ptr<GameboardModel> model;
    std::map<int, FakeGameboardController*> controllers;
};

class GameboardModelTest : public ::testing::Test, protected GameboardModelFixture {};

// --- History ---

struct HistoryCase {
    const char* name;
    std::vector<std::pair<int, bool>> calls;  // (state, push history)
    int state;
    // Oldest entry first; the last element is where going back would lead.
    std::vector<State> history;
};

// Each change first erases the new state from the history and then, if asked to push, appends the
// old one. For example, 15, 15, 16, 16 with pushes after the first gives [15, 15, 16]. Entering 15
// next erases both 15s and leaves [16], and with a push the old 16 is appended, giving [16, 16].
const HistoryCase kHistoryCases[] = {
    {"StartUpLeavesTheStateBeforeLogin", {{14, true}}, 14, {GameboardModel::STATE_NONE}},
    {"LoginToMainPushesLogin",
     {{14, true}, {15, true}},
     15,
     {GameboardModel::STATE_NONE, GameboardModel::STATE_LOGIN}},
    {"WithoutPushTheHistoryStays",
     {{14, true}, {15, true}, {20, false}},
     20,
     {GameboardModel::STATE_NONE, GameboardModel::STATE_LOGIN}},
    {"EveryCopyOfTheNewStateIsErased",
     {{15, false}, {15, true}, {16, true}, {16, true}, {15, false}},
     15,
     {GameboardModel::STATE_GAME_START}},
    {"ErasedThenTheOldStateAppended",
     {{15, false}, {15, true}, {16, true}, {16, true}, {15, true}},
     15,
     {GameboardModel::STATE_GAME_START, GameboardModel::STATE_GAME_START}},
    {"ReenteringKeepsOneCopyLast",
     {{15, false}, {2, true}, {15, true}, {15, true}},
     15,
     {GameboardModel::STATE_GUESSING, GameboardModel::STATE_MAIN}},
    {"StateWithoutControllerIsAccepted", {{15, false}, {7, true}}, 7, {GameboardModel::STATE_MAIN}},
};

class GameboardModelHistoryTest : public ::testing::TestWithParam<HistoryCase>,
                                  protected GameboardModelFixture {};

TEST_P(GameboardModelHistoryTest, KeepsTheBackHistory) {
    enter(GetParam().calls);
    EXPECT_EQ(model->getState(), GetParam().state);
    EXPECT_EQ(model->getStateHistory(), GetParam().history);
    // Holds for state 7 too, which has no controller installed: the current controller follows the
    // state even then, instead of staying with the previous one.
    EXPECT_EQ(model->getCurrentController(), model->getController(static_cast<State>(GetParam().state)));
}

INSTANTIATE_TEST_SUITE_P(Cases, GameboardModelHistoryTest, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The model begins in STATE_NONE, so there is no earlier controller to end and the trace opens
// with a start.
TEST_F(GameboardModelTest, TheFirstStateEndsNoControllerThatNeverStarted) {
    enter({{14, false}});
    EXPECT_EQ(trace, (Trace{"start 14"}));
}

TEST_F(GameboardModelTest, ReplacingTheCurrentStatesControllerEndsTheNewOneOnTheNextChange) {
    enter({{15, false}});
    // The fake is labelled 115 instead of 15 so that the trace shows which of the two controllers
    // for the main state gets the end call. The new one gets it although it was never started.
    auto* replacement = new FakeGameboardController(115, &trace);
    model->setController(GameboardModel::STATE_MAIN, replacement);
    trace.clear();
    model->setState(GameboardModel::STATE_LOGIN, false, false);
    EXPECT_EQ(trace, (Trace{"end 115", "start 14"}));
}

TEST_F(GameboardModelTest, ReenteringTheSameStateEndsAndStartsItsControllerAndKeepsTheWord) {
    enter({{15, false}});
    setWord();
    trace.clear();
    // Going from 15 to 15 is a full change as far as controllers are concerned, yet it counts as a
    // move that keeps the word.
    model->setState(GameboardModel::STATE_MAIN, true, true);
    EXPECT_EQ(trace, (Trace{"end 15", "start 15 animated"}));
    EXPECT_EQ(model->getWord(), "cat");
    EXPECT_TRUE(model->getWordItem().isValid);
}

// A change made from inside a controller's start runs at once, nested in the outer one. The outer
// call has already pushed 15 and the nested one pushes 16, hence the history [15, 16].
TEST_F(GameboardModelTest, StartThatChangesStateAgainLetsTheOuterCallFinish) {
    StateChangeCounter changes;
    enter({{15, false}});
    changes.states.clear();
    trace.clear();
    controller(GameboardModel::STATE_GAME_START)->onStart = [this] {
        model->setState(GameboardModel::STATE_GUESSING, false, true);
    };

    model->setState(GameboardModel::STATE_GAME_START, true, true);

    EXPECT_EQ(trace, (Trace{"end 15", "start 16 animated", "end 16", "start 2"}));
    EXPECT_EQ(model->getState(), GameboardModel::STATE_GUESSING);
    EXPECT_EQ(model->getCurrentController(), controller(GameboardModel::STATE_GUESSING));
    EXPECT_EQ(model->getStateHistory(),
              (std::vector<State>{GameboardModel::STATE_MAIN, GameboardModel::STATE_GAME_START}));
    // The outer call resumes last and hands the recorder its own target, 16, although the model is
    // already in state 2.
    EXPECT_EQ(model->getDrawingRecorder()->getGameState(), GameboardModel::STATE_GAME_START);
    // Both calls post the state that is current when they post. The nested one has moved the model
    // to 2 before the outer one gets there, so 16 is not announced.
    EXPECT_EQ(changes.states, (std::vector<int>{2, 2}));
}

// Unlike a change made during start, one requested during end is held back. The model first
// completes 15 to 16, including its notification, and then performs 16 to 20, so both 16 and 20
// are announced.
TEST_F(GameboardModelTest, AChangeAskedForInsideEndWaitsUntilTheChangeInProgressHasFinished) {
    StateChangeCounter changes;
    enter({{15, false}});
    changes.states.clear();
    trace.clear();
    // The flag limits the request to the first end of this controller; a later end must not ask
    // for another change.
    controller(GameboardModel::STATE_MAIN)->onEnd = [this, asked = false]() mutable {
        if (asked) return;
        asked = true;
        model->setState(GameboardModel::STATE_COIN_SHOP, false, true);
    };

    model->setState(GameboardModel::STATE_GAME_START, true, true);

    EXPECT_EQ(trace, (Trace{"end 15", "start 16 animated", "end 16", "start 20"}));
    EXPECT_EQ(model->getState(), GameboardModel::STATE_COIN_SHOP);
    EXPECT_EQ(model->getCurrentController(), controller(GameboardModel::STATE_COIN_SHOP));
    // Counting over the whole map catches a controller that was started and not ended when the two
    // changes overlapped, which the current controller alone would not show.
    int active = 0;
    for (const auto& [state, fake] : controllers) active += fake->isActive() ? 1 : 0;
    EXPECT_EQ(active, 1);
    EXPECT_EQ(model->getStateHistory(),
              (std::vector<State>{GameboardModel::STATE_MAIN, GameboardModel::STATE_GAME_START}));
    EXPECT_EQ(changes.states, (std::vector<int>{16, 20}));
}

TEST_F(GameboardModelTest, EveryChangePostsExactlyOneNotification) {
    StateChangeCounter changes;
    // Covers a repeated state, one without a controller, zero and a number outside the installed
    // range. None of them may be skipped or announced twice.
    enter({{14, true}, {15, true}, {15, true}, {7, false}, {0, false}, {99, true}, {16, true}});
    EXPECT_EQ(changes.states, (std::vector<int>{14, 15, 15, 7, 0, 99, 16}));
    EXPECT_EQ(model->getDrawingRecorder()->getGameState(), 16);
}

TEST_F(GameboardModelTest, EveryChangeResetsTheResult) {
    // The second entry is into the same state, so the result is cleared even when the state number
    // does not change.
    enter({{3, false}});
    model->setResult(1);
    enter({{3, false}});
    EXPECT_EQ(model->getResult(), 0);
}

// --- The current word ---

struct WordCase {
    int from;
    int to;
    bool kept;
};

// Whether the word survives depends on both ends of the move. Leaving 15 keeps it on the way to 21
// but not to 16, and arriving at 15 keeps it from 21 but not from 14.
const WordCase kWordCases[] = {
    {10, 1, true},  {1, 15, true},   {2, 3, true},    {12, 15, true}, {21, 15, true}, {15, 21, true},
    {15, 15, true}, {15, 16, false}, {14, 15, false}, {3, 16, false}, {20, 2, false},
};

class GameboardModelWordTest : public ::testing::TestWithParam<WordCase>, protected GameboardModelFixture {};

TEST_P(GameboardModelWordTest, ClearsTheWordOnlyWhenLeavingOtherStates) {
    enter({{GetParam().from, false}});
    setWord();
    enter({{GetParam().to, false}});
    EXPECT_EQ(model->getWord(), GetParam().kept ? "cat" : "");
    EXPECT_EQ(model->getCategory(), GetParam().kept ? "animals" : "");
    EXPECT_EQ(model->getWordItem().isValid, GetParam().kept);
    // Clearing only invalidates the item and leaves the id in place, so callers have to check
    // isValid before they use the id.
    EXPECT_EQ(model->getWordItem().id, 17);
}

INSTANTIATE_TEST_SUITE_P(Moves, GameboardModelWordTest, ::testing::ValuesIn(kWordCases),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param.from) + "To" +
                                    std::to_string(info.param.to);
                         });

// --- Drawing tools ---

TEST_F(GameboardModelTest, EnteringDrawingResetsToolSizeAndUsedBrushes) {
    enter({{10, false}});
    model->setCurrentTool(2);
    // Setting a size marks it as used for the tool selected at that moment, so the tool has to be
    // chosen first.
    model->setCurrentToolSize(DrawingToolSize::getNormalizedSize(1));
    // Without a used brush beforehand, the check for unused brushes after the reset would prove
    // nothing.
    ASSERT_TRUE(model->getBrushesMap().at(2).at(DrawingToolSize::getNormalizedSize(1)));

    enter({{1, true}});
    EXPECT_EQ(model->getCurrentTool(), 1);
    EXPECT_EQ(model->getCurrentToolSize(), -1);
    EXPECT_EQ(model->getBrushesMap().size(), 7u);
    for (const auto& [tool, sizes] : model->getBrushesMap()) {
        for (const auto& [size, used] : sizes) EXPECT_FALSE(used) << "tool " << tool << " size " << size;
    }
}

TEST_F(GameboardModelTest, DrawingRatingFromToolsSizesInkAndBlankCanvas) {
    DrawingToolSize::ComputeMinMaxPenSize(320);
    model->clearBrushesMap();
    model->setWhiteCoverage(1.0f);
    // Nothing used: only (0 - 1) / (0 - 1) = 1 counts, twice a tenth.
    EXPECT_NEAR(model->calculateDrawingRating(), 0.2, 1e-9);

    // Every size of two tools: (8 - 1) / 6 = 1 gives the full size term of 1/5.
    for (int tool : {1, 2}) {
        // Two tools with four sizes each make the 8 used brushes. 7 / 6 counts as 1 and not as
        // 1.17, so the size term is 0.2 and the other terms add the remaining 0.1.
        model->setCurrentTool(tool);
        for (int i = 0; i < 4; ++i) model->setCurrentToolSize(DrawingToolSize::getNormalizedSize(i));
    }
    model->setWhiteCoverage(0.5f);
    EXPECT_NEAR(model->calculateDrawingRating(), 0.2 + 0.1, 1e-6);
}

// --- Back, flows and reconnection ---

struct BackCase {
    const char* name;
    std::vector<std::pair<int, bool>> calls;
    int state;
    std::vector<State> history;
};

// Main is the fallback both for an empty history and for an entry of STATE_NONE, which stays in
// the list. In the last case the history is [NONE, LOGIN, MAIN]; going back takes MAIN off and
// does not push the 20 that was left.
const BackCase kBackCases[] = {
    {"EmptyHistoryGoesToMain", {{20, false}}, 15, {}},
    {"EntryZeroGoesToMain", {{14, true}}, 15, {GameboardModel::STATE_NONE}},
    {"NewestEntryIsConsumed",
     {{14, true}, {15, true}, {20, true}},
     15,
     {GameboardModel::STATE_NONE, GameboardModel::STATE_LOGIN}},
};

class GameboardModelBackTest : public ::testing::TestWithParam<BackCase>, protected GameboardModelFixture {};

TEST_P(GameboardModelBackTest, GoesToTheNewestEntryAnimatedWithoutPushing) {
    enter(GetParam().calls);
    trace.clear();
    model->navigateBack();
    EXPECT_EQ(model->getState(), GetParam().state);
    EXPECT_EQ(model->getStateHistory(), GetParam().history);
    EXPECT_EQ(trace.back(), "start " + std::to_string(GetParam().state) + " animated");
}

INSTANTIATE_TEST_SUITE_P(Cases, GameboardModelBackTest, ::testing::ValuesIn(kBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The history here is [DRAWING, BOMB_SHOP] with the coin shop current. A match needs the right
// current state and a list that reads backwards from the newest entry; an empty list tests the
// current state alone, and a list longer than the history fails.
TEST_F(GameboardModelTest, FlowMatchReadsTheNewestEntriesFirst) {
    enter({{1, false}, {21, true}, {20, true}});
    using V = std::vector<State>;
    EXPECT_TRUE(model->isStateFlowMatch(GameboardModel::STATE_COIN_SHOP,
                                        V{GameboardModel::STATE_BOMB_SHOP, GameboardModel::STATE_DRAWING}));
    EXPECT_TRUE(model->isStateFlowMatch(GameboardModel::STATE_COIN_SHOP, V{}));
    EXPECT_FALSE(model->isStateFlowMatch(GameboardModel::STATE_COIN_SHOP,
                                         V{GameboardModel::STATE_DRAWING, GameboardModel::STATE_BOMB_SHOP}));
    EXPECT_FALSE(
        model->isStateFlowMatch(GameboardModel::STATE_BOMB_SHOP, V{GameboardModel::STATE_BOMB_SHOP}));
    EXPECT_FALSE(model->isStateFlowMatch(
        GameboardModel::STATE_COIN_SHOP,
        V{GameboardModel::STATE_BOMB_SHOP, GameboardModel::STATE_DRAWING, GameboardModel::STATE_MAIN}));
    // There are two entries and three pops, so the last one runs on an empty history and must
    // leave it empty.
    model->popPreviousState();
    model->popPreviousState();
    model->popPreviousState();
    EXPECT_TRUE(model->getStateHistory().empty());
}

TEST_F(GameboardModelTest, ReconnectingRestartsTheGameStartWithItsMode) {
    Model::sharedModel()->addFactory(Model::GAME_START, &GameStartModel::create);
    auto* startModel = Model::sharedModel()->get<GameStartModel>(Model::GAME_START);
    ASSERT_NE(startModel, nullptr);
    // Ending the start screen wipes the mode, so the restart can only keep mode 3 if the model
    // reads it before ending the controller and puts it back afterwards.
    controller(GameboardModel::STATE_GAME_START)->onEnd = [startModel] { startModel->setMode(0); };

    enter({{15, false}});
    model->OnNetworkConnected();
    EXPECT_EQ(model->getState(), GameboardModel::STATE_MAIN);

    startModel->setMode(3);
    enter({{16, true}});
    trace.clear();
    model->OnNetworkConnected();
    EXPECT_EQ(trace, (Trace{"end 16", "start 16 animated"}));
    EXPECT_EQ(startModel->getMode(), 3);
    // The trailing STATE_NONE shows that the model had already left state 16 when the restart
    // pushed its old state.
    EXPECT_EQ(model->getStateHistory(),
              (std::vector<State>{GameboardModel::STATE_MAIN, GameboardModel::STATE_NONE}));
    // The start model belongs to the process-wide shared Model and outlives this test, so the mode
    // is put back for whatever runs next.
    startModel->setMode(0);
}

}  // namespace
