/*
 * Checks single-level undo by driving a recorder and a history together as a drawing board would.
 * Board stores a recorder snapshot ahead of each pen down; undo takes the latest step back out and
 * hands its state to the recorder, after which track bytes and clock must equal those before the
 * stroke. Further tests count the notifications the history posts and check that the model
 * registry hands out one shared instance.
 */
#include "game/model/gameboard/history/DrawingHistoryModel.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "game/model/Model.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

// Counts history notifications for as long as it lives. It must be constructed before the history
// under test, since creating a history already posts one change.
class ChangeCounter : public cocos2d::Ref {
public:
    ChangeCounter() {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(ChangeCounter::onChange), DrawingHistoryModel::kChangeNotification,
            nullptr);
    }
    ~ChangeCounter() override {
        // The notification center keeps a plain pointer to its observer, so a counter left
        // registered would be called after its destruction.
        cocos2d::__NotificationCenter::getInstance()->removeObserver(
            this, DrawingHistoryModel::kChangeNotification);
    }
    void onChange(cocos2d::Ref*) { ++count; }
    int count = 0;
};

std::vector<uint8_t> trackOf(const DrawingRecorder& recorder) {
    const ByteArray& track = recorder.getTrack();
    return std::vector<uint8_t>(track.getBuffer(), track.getBuffer() + track.getSize());
}

// The drawing board's side of undo: a snapshot before every stroke, restored on undo.
class Board {
public:
    Board() : history(static_cast<DrawingHistoryModel*>(DrawingHistoryModel::create())) {
        recorder.startRecording();
        recorder.recordCurrWord("cat");
        recorder.recordDrawingWord();
        addStep(DrawingHistoryStep::RECORDING_STARTED);
    }
    // The drawing area sends the canvas size at the first touch, ahead of the pen down on which
    // the board takes its snapshot.
    void stroke(float x, float y) {
        if (!sizeSent) {
            DrawingCommand size(1);
            size.canvasWidth = 320;
            size.canvasHeight = 333;
            recorder.recordCommand(&size);
            sizeSent = true;
        }
        // The snapshot has to come before the pen down is recorded, or undo would leave the start
        // of the stroke in the track.
        addStep(DrawingHistoryStep::PEN_DOWN);
        send(4, x, y);
        // stroke(10, 20) moves to (10, 20), (19, 19) and (28, 18), with 50 ms before each move so
        // that the clock advances along with the bytes.
        for (int i = 0; i < 3; ++i) {
            recorder.update(0.05f);
            send(DrawingCommand::PEN_MOVE, x + static_cast<float>(i * 9), y - static_cast<float>(i));
        }
        send(5);
    }
    bool undo() {
        boost::shared_ptr<DrawingHistoryStep> step = history->getUndoStep();
        if (!step) return false;
        recorder.restoreRecorderState(step->state.get());
        return true;
    }

    DrawingRecorder recorder;
    std::unique_ptr<DrawingHistoryModel> history;

private:
    void addStep(int kind) {
        auto step = boost::make_shared<DrawingHistoryStep>();
        step->kind = kind;
        // Each step owns its own snapshot, which keeps the state alive while undo passes it on as
        // a raw pointer.
        step->state.reset(recorder.getCurrentState());
        history->addStep(step);
    }
    void send(uint32_t type, float x = 0, float y = 0) {
        DrawingCommand command(type);
        command.x = x;
        command.y = y;
        recorder.recordCommand(&command);
    }
    bool sizeSent = false;
};

class DrawingHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { DrawingToolSize::ComputeMinMaxPenSize(320); }
    // Releases what a test left in the autorelease pool, so that it does not carry over into the
    // next test.
    void TearDown() override { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

}  // namespace

TEST_F(DrawingHistoryTest, UndoRestoresTheBytesBeforeTheStrokeOnce) {
    Board board;
    board.stroke(10, 20);
    std::vector<uint8_t> beforeSecond = trackOf(board.recorder);
    uint32_t ticksBeforeSecond = board.recorder.getTicks();
    board.stroke(100, 200);
    ASSERT_NE(trackOf(board.recorder), beforeSecond);

    EXPECT_TRUE(board.undo());
    EXPECT_EQ(trackOf(board.recorder), beforeSecond);
    EXPECT_EQ(board.recorder.getTicks(), ticksBeforeSecond);
    // Three steps went in (recording start and two pen downs), yet a second undo in a row finds
    // nothing and leaves the track as it is.
    EXPECT_FALSE(board.undo());
    EXPECT_EQ(trackOf(board.recorder), beforeSecond);
}

TEST_F(DrawingHistoryTest, UndoOfTheFirstStrokeKeepsVersionWordAndSize) {
    Board board;
    board.stroke(10, 20);
    EXPECT_TRUE(board.undo());
    // Version 2, the word block, then the canvas size sent at the first touch.
    EXPECT_EQ(trackOf(board.recorder),
              (std::vector<uint8_t>{0xB3, 0x02, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 'c',  'a',  't',  0x00, 0x03,
                                    'c',  'a',  't',  0x00, 0xD3, 0x00, 0x13, 0x01, 0x40, 0x01, 0x4D}));
    // A stroke after the undo writes the pen settings again.
    board.stroke(10, 20);
    // The restored track is 23 bytes long, so index 23 is the first byte of the new stroke: code 2
    // for the pen size, time code 3 for the same tick.
    EXPECT_EQ(trackOf(board.recorder)[23], 0x23);
}

TEST_F(DrawingHistoryTest, ChangesArePostedExceptAnEmptyUndo) {
    ChangeCounter counter;
    std::unique_ptr<DrawingHistoryModel> history(
        static_cast<DrawingHistoryModel*>(DrawingHistoryModel::create()));
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(history->getUndoStep(), nullptr);
    EXPECT_EQ(counter.count, 1);
    history->addStep(boost::make_shared<DrawingHistoryStep>());
    history->addStep(boost::make_shared<DrawingHistoryStep>());
    EXPECT_EQ(counter.count, 3);
    // Creation and two additions brought the count to 3. This undo makes it 4, and the next one
    // returns null without posting.
    EXPECT_NE(history->getUndoStep(), nullptr);
    EXPECT_EQ(counter.count, 4);
    EXPECT_EQ(history->getUndoStep(), nullptr);
    EXPECT_EQ(counter.count, 4);
    EXPECT_EQ(history->getRedoCount(), 0);
    history->clearHistory();
    EXPECT_EQ(counter.count, 5);
}

TEST_F(DrawingHistoryTest, RegistryModelElevenIsTheHistory) {
    Model::sharedModel()->addFactory(Model::DRAWING_HISTORY, DrawingHistoryModel::create);
    auto* history = Model::sharedModel()->get<DrawingHistoryModel>(Model::DRAWING_HISTORY);
    ASSERT_NE(history, nullptr);
    // The second lookup must return the instance the first one created, not a new one.
    EXPECT_EQ(Model::sharedModel()->get<DrawingHistoryModel>(Model::DRAWING_HISTORY), history);
}
