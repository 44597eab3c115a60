/*
 * Checks that a drawing in progress survives in an autosave file and that bad files or ids never
 * yield a track. The plain tests write bytes into a temporary folder, make it the writable path
 * and load them back. The last fixture does it for real: a child process draws three strokes, is
 * killed in the fourth, and the parent loads what the child left on disk. Parent and child share
 * that folder, two environment variables and a pipe whose single byte tells the parent when to
 * kill. The parent then replays the track, resumes it and draws on.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppDidEnterBackgroundEvent.h"
#include "DrawingAreaFixture.h"
#include "game/model/gameboard/processing/DrawingAutoRecovery.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"
#include "support/ChildTest.h"

using namespace cocos2d;

namespace {

const char* const kChildFolder = "CC_AUTORECOVERY_CHILD_FOLDER";
// Holds the number of the pipe's write end as decimal text; the child turns it back with atoi.
const char* const kChildReadyFd = "CC_AUTORECOVERY_CHILD_READY_FD";

// A file that can't be opened gives an empty vector, the same as an empty file, so tests that care
// about the difference ask exists().
std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True for anything stat can reach, folders included.
bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The writable folder is a fresh temporary one for each test.
class WritableFolder {
public:
    // The old path is copied before the body replaces it. FileUtils is a singleton, so without the
    // restore in the destructor later tests would keep writing to a folder of this one. Declare it
    // after the TempFolder: locals are destroyed in reverse, so the path is put back first.
    explicit WritableFolder(const std::string& path) : m_old(FileUtils::getInstance()->getWritablePath()) {
        FileUtils::getInstance()->setWritablePath(path);
    }
    ~WritableFolder() { FileUtils::getInstance()->setWritablePath(m_old); }

private:
    std::string m_old;
};

// A short valid track: version, word block, a size record and a stroke.
std::vector<char> validTrack() {
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord("sun");
    recorder.recordDrawingWord();
    DrawingCommand down(4);
    down.x = 10;
    down.y = 10;
    recorder.recordCommand(&down);
    DrawingCommand move(DrawingCommand::PEN_MOVE);
    // From 10 to 300 is a delta of 290, too wide for a signed byte, so the move takes the form
    // with four delta bytes. The Cut case counts on that length.
    move.x = 300;
    move.y = 40;
    recorder.recordCommand(&move);
    DrawingCommand up(5);
    recorder.recordCommand(&up);
    return recorder.getDrawingForSubmit();
}

// The other tests spell out "ar-abc-7.bin" by hand, so a change of the naming scheme shows here
// first.
TEST(DrawingAutoRecovery, TheAutosaveIsNamedAfterTheGameAndTheNumber) {
    cctest::TempFolder folder;
    WritableFolder writable(folder.path());
    EXPECT_EQ(DrawingAutoRecovery::autosavePath("abc", 7), folder.path() + "ar-abc-7.bin");
}

struct BadFileCase {
    // Also the suffix of the generated test name, so gtest needs it unique and made of letters,
    // digits or underscores only.
    const char* name;
    // Null: no file.
    std::function<std::vector<char>()> contents;
};

class UnusableAutosave : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(UnusableAutosave, GivesNoTrack) {
    cctest::TempFolder folder;
    WritableFolder writable(folder.path());
    const std::string path = folder.path() + "ar-abc-7.bin";
    // An empty std::function is false, so the Missing case leaves the folder without a file, while
    // Empty still writes one of zero bytes.
    if (GetParam().contents) writeFile(path, GetParam().contents());
    std::unique_ptr<DrawingParser> parser(DrawingAutoRecovery::getDrawingTrack("abc", 7));
    EXPECT_EQ(parser, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableAutosave,
                         ::testing::Values(BadFileCase{"Missing", nullptr},
                                           BadFileCase{"Empty", [] { return std::vector<char>(); }},
                                           // The last move loses one of its four delta bytes.
                                           BadFileCase{"Cut",
                                                       [] {
                                                           std::vector<char> track = validTrack();
                                                           // Two bytes go: the one-byte pen up at the end, then
                                                           // the last delta byte of the move before it.
                                                           track.resize(track.size() - 2);
                                                           return track;
                                                       }},
                                           // A header with time code 4.
                                           BadFileCase{"InvalidTimeCode",
                                                       [] {
                                                           std::vector<char> track = validTrack();
                                                           // 0x54 shares its high half with the pen up record
                                                           // 0x53, so only the low half, the time code, makes
                                                           // it invalid.
                                                           track.push_back(0x54);
                                                           return track;
                                                       }},
                                           // Cut inside the word block, before any stroke.
                                           BadFileCase{"CutInTheWord",
                                                       [] {
                                                           std::vector<char> track = validTrack();
                                                           // Five bytes keep the version and only the start of
                                                           // the word block.
                                                           track.resize(5);
                                                           return track;
                                                       }},
                                           // 16 MB of records no track holds after a whole stroke.
                                           BadFileCase{"HugeAndInvalid",
                                                       [] {
                                                           std::vector<char> track = validTrack();
                                                           // 16u << 20 is 16777216 added bytes. The valid track
                                                           // stays in front, so the parser gets through good
                                                           // records before it meets the first bad one.
                                                           track.resize(track.size() + (16u << 20), 0x54);
                                                           return track;
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawingAutoRecovery, AnInvalidAutosaveIsDeleted) {
    cctest::TempFolder folder;
    WritableFolder writable(folder.path());
    std::vector<char> track = validTrack();
    track.push_back(0x54);
    writeFile(folder.path() + "ar-abc-7.bin", track);
    std::unique_ptr<DrawingParser> parser(DrawingAutoRecovery::getDrawingTrack("abc", 7));
    EXPECT_EQ(parser, nullptr);
    // Loading itself removes the file; nothing here calls deleteAutosave.
    EXPECT_FALSE(exists(folder.path() + "ar-abc-7.bin"));
}

TEST(DrawingAutoRecovery, AWholeAutosaveIsLoadedAndDeletedOnRequest) {
    cctest::TempFolder folder;
    WritableFolder writable(folder.path());
    writeFile(folder.path() + "ar-abc-7.bin", validTrack());
    std::unique_ptr<DrawingParser> parser(DrawingAutoRecovery::getDrawingTrack("abc", 7));
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->getWord(), "sun");
    DrawingAutoRecovery::deleteAutosave("abc", 7);
    EXPECT_FALSE(exists(folder.path() + "ar-abc-7.bin"));
}

// The track is written at every pen up and when the app goes to the background.
TEST(DrawingAutoRecovery, TheTrackIsWrittenAtPenUpAndWhenTheAppGoesToTheBackground) {
    cctest::TempFolder folder;
    WritableFolder writable(folder.path());
    // Declared before the recovery, which is handed a pointer to it, so it is destroyed after it.
    DrawingRecorder recorder;
    recorder.startRecording();
    DrawingAutoRecovery recovery;
    recovery.setDrawingRecorder(&recorder);
    recovery.setDrawingId("abc", 7);
    const std::string path = folder.path() + "ar-abc-7.bin";
    DrawingCommand down(4);
    recorder.recordCommand(&down);
    // The recorder takes each command before the recovery hears of it, since the saved bytes are
    // compared with the recorder's track. A pen down alone writes nothing.
    recovery.onCommandRecorded(&down);
    EXPECT_FALSE(exists(path));
    DrawingCommand up(5);
    recorder.recordCommand(&up);
    recovery.onCommandRecorded(&up);
    EXPECT_EQ(readFile(path), recorder.getDrawingForSubmit());

    // This move is recorded but not reported to the recovery, so the file now lags behind the
    // recorder. Only the background event can make the two equal again.
    DrawingCommand move(DrawingCommand::PEN_MOVE);
    move.x = 40;
    recorder.recordCommand(&move);
    AppDidEnterBackgroundEvent background;
    EventManager::GetInstance()->FireEvent(&background);
    EXPECT_EQ(readFile(path), recorder.getDrawingForSubmit());
    // No temporary file may be left beside the autosave once a save is done.
    EXPECT_FALSE(exists(path + ".tmp"));
}

struct GameIdCase {
    const char* name;
    // A std::string and not a C string, because one id has a NUL in its middle.
    std::string id;
};

class UnsafeGameId : public ::testing::TestWithParam<GameIdCase> {};

// Game ids come from the server: one that walks out of the writable folder touches no file there.
TEST_P(UnsafeGameId, TouchesNoFileOutsideTheWritableFolder) {
    cctest::TempFolder root;
    // The writable folder holds a folder "ar-x", through which an id can climb out.
    const std::string writablePath = root.path() + "w/";
    // With the id "x/../../outside" the name becomes "w/ar-x/../../outside-1.bin", which the
    // system resolves only if the folder "ar-x" exists. Writing "keep" creates it; without it the
    // test would pass for the wrong reason.
    root.write("w/ar-x/keep", "");
    // Where a backslash is an ordinary character, the Backslash id names this very file inside the
    // writable folder.
    root.write("w/ar-x\\..\\outside-1.bin", "");
    WritableFolder writable(writablePath);
    const std::string outside = root.path() + "outside-1.bin";
    // The outside file holds a whole, loadable track, so a null parser below means the id was
    // refused and not that the contents were bad.
    writeFile(outside, validTrack());

    std::unique_ptr<DrawingParser> parser(DrawingAutoRecovery::getDrawingTrack(GetParam().id, 1));
    EXPECT_EQ(parser, nullptr);
    DrawingAutoRecovery::deleteAutosave(GetParam().id, 1);
    EXPECT_TRUE(exists(outside));

    DrawingRecorder recorder;
    recorder.startRecording();
    DrawingAutoRecovery recovery;
    recovery.setDrawingRecorder(&recorder);
    recovery.setDrawingId(GetParam().id, 1);
    // A save must report failure, and the comparison after it shows that the outside file was not
    // overwritten either.
    EXPECT_FALSE(recovery.saveAutosave());
    EXPECT_EQ(readFile(outside), validTrack());
}

// The Nul id gives its length, 16, because a string built from the bare literal would stop at the
// NUL and be just "x". DotDot has no separator and would stay in the folder as "ar-..-1.bin", yet
// it is expected to be refused too.
INSTANTIATE_TEST_SUITE_P(Ids, UnsafeGameId,
                         ::testing::Values(GameIdCase{"Slash", "x/../../outside"},
                                           GameIdCase{"Backslash", "x\\..\\outside"},
                                           GameIdCase{"DotDot", ".."},
                                           GameIdCase{"Nul", std::string("x\0/../../outside", 16)}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A game killed while drawing ---

class AutoRecoveryKill : public DrawingAreaFixture {
protected:
    // The first three strokes of the child, and the start of the fourth.
    void drawUntilKilled(DrawingRecorder* recorder, const std::string& folder, int readyFd) {
        // A local is enough although the board keeps a pointer to it: this method never returns.
        DrawingAutoRecovery recovery;
        recovery.setDrawingRecorder(recorder);
        recovery.setDrawingId("abc", 7);
        board->autoRecovery = &recovery;
        DrawingArea* area = makeArea(true);
        board->start();
        fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(2)));
        stroke(wave(20, 220, 50));
        fire(ToolColorChangeEvent(0xF800));
        stroke(wave(220, 20, 110));
        fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(1)));
        stroke(vertical(120, 10, 220));
        // Taken after the third pen up and before the fourth stroke starts, so it shows just what
        // the autosave should hold. Only raw pixels are written, without width or height.
        const cctest::RgbaImage canvas = canvasOf(area);
        writeFile(folder + "canvas3.rgba", std::vector<char>(canvas.pixels.begin(), canvas.pixels.end()));
        const auto fourth = wave(20, 220, 180);
        touch(cocos2d::InputEvent::Type::TouchBegan, fourth[0].x, fourth[0].y);
        frame();
        // With the touch that began the stroke this makes 20 points, one a frame. No touch end
        // follows, so no pen up triggers a save of the fourth stroke.
        for (size_t i = 1; i < 20; ++i) {
            touch(cocos2d::InputEvent::Type::TouchMoved, fourth[i].x, fourth[i].y);
            frame();
        }
        const char ready = 'R';
        // Sent last, so that when the parent reads the byte the canvas file is written and the
        // fourth stroke is under way. On failure the child aborts, and the parent sees the pipe
        // close instead of waiting forever.
        if (::write(readyFd, &ready, 1) != 1) std::abort();
        // Waits for SIGKILL, which runs no destructors or handlers: nothing can be saved on the
        // way out.
        for (;;) pause();
    }
};

// Run only as the child of the test below.
TEST_F(AutoRecoveryKill, DISABLED_ChildDrawsThreeStrokesAndIsKilledInTheFourth) {
    const char* folder = std::getenv(kChildFolder);
    const char* fd = std::getenv(kChildReadyFd);
    // Run by hand without the two variables, the test fails here instead of drawing and then
    // pausing for good.
    ASSERT_TRUE(folder && fd);
    WritableFolder writable(folder);
    drawUntilKilled(m_gameboard->getDrawingRecorder(), folder, std::atoi(fd));
}

pid_t startChild(const std::string& folder, int readyFd) {
    return cctest::StartChildTest("AutoRecoveryKill.DISABLED_ChildDrawsThreeStrokesAndIsKilledInTheFourth",
                                  {std::string(kChildFolder) + "=" + folder,
                                   std::string(kChildReadyFd) + "=" + std::to_string(readyFd)});
}

TEST_F(AutoRecoveryKill, AGameKilledWhileDrawingKeepsItsWholeStrokes) {
    cctest::TempFolder folder;
    int ready[2];
    // Both ends close on exec. The copy made by dup does not inherit that flag, which is why the
    // child is given the copy.
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    // The child keeps the write end open across its exec.
    const int childEnd = dup(ready[1]);
    const pid_t child = startChild(folder.path(), childEnd);
    // The parent closes both of its write ends, leaving the child as the only writer. If the child
    // dies early, the read below then returns 0 instead of blocking.
    close(childEnd);
    close(ready[1]);
    // Must come before the kill: a pid of -1 would send SIGKILL to every process this one may
    // signal, and 0 to its own group.
    ASSERT_GT(child, 0);
    char signal = 0;
    const ssize_t got = ::read(ready[0], &signal, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before the assertions on it, so a failed one leaves no process behind.
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the child ended before its fourth stroke";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    WritableFolder writable(folder.path());
    const std::vector<char> saved = readFile(folder.path() + "ar-abc-7.bin");
    std::unique_ptr<DrawingParser> parser(DrawingAutoRecovery::getDrawingTrack("abc", 7));
    ASSERT_NE(parser, nullptr);
    const std::vector<char> dumped = readFile(folder.path() + "canvas3.rgba");
    DrawingArea* replayed = replay(saved, 1);
    const cctest::RgbaImage shown = canvasOf(replayed);
    ASSERT_EQ(dumped.size(), shown.pixels.size());
    // Copied from the replayed canvas for its width and height, which the dump lacks; the size
    // check above makes sure the pixels fit.
    cctest::RgbaImage childCanvas = shown;
    childCanvas.pixels.assign(dumped.begin(), dumped.end());
    EXPECT_EQ(differingPixels(childCanvas, shown), 0)
        << "the recovered track shows the canvas as it was after the third stroke";

    // Resuming: the track goes back into the recorder and onto the canvas, and the player draws on.
    DrawingArea* area = makeArea(false);
    DrawingRecorder* recorder = m_gameboard->getDrawingRecorder();
    ASSERT_TRUE(DrawingAutoRecovery::resumeRecording(*parser, *recorder));
    Size remote;
    while (parser->getIsPlaying()) {
        // A new list each frame, so no command is left over to be fed twice.
        DrawingParser::Commands commands;
        parser->step(kFrame, commands, false);
        feedReplayedCommands(area, commands, false, remote);
        stepFrame(kFrame);
    }
    // The board becomes the target only after the replay has ended, so of the drawing input just
    // the new stroke reaches it. That gives the single pen down counted below, not four.
    area->setDrawingTarget(board,
                           static_cast<DrawingArea::TargetFunction>(&RecordingBoard::processDrawingCommand));
    area->setIsInteractive(true);
    frames(5);
    stroke(wave(20, 220, 180));
    const std::vector<char> sent = board->track();
    // Also guards the std::mismatch below, which reads as many bytes from sent as saved has.
    ASSERT_GT(sent.size(), saved.size());
    const auto mismatch = std::mismatch(saved.begin(), saved.end(), sent.begin());
    EXPECT_EQ(mismatch.first, saved.end()) << "the saved bytes come first; they differ from byte "
                                           << (mismatch.first - saved.begin()) << " of " << saved.size();
    EXPECT_EQ(std::count(board->types.begin(), board->types.end(), 4u), 1);
    // Read before the sent track is replayed for the comparison, which closes the circle: saved,
    // resumed, drawn on, sent and replayed must give identical pixels.
    const cctest::RgbaImage resumed = canvasOf(area);
    EXPECT_EQ(differingPixels(resumed, canvasOf(replay(sent, 1))), 0)
        << "the sent track shows what the player saw";
}

}  // namespace
