/*
 * Drives the debug console's command handlers directly, without a listening server or a typed
 * command line. A test looks up a command, calls its callback with one end of a socket pair and
 * reads the reply from the other end. Handlers that touch the engine post their work, so those
 * tests call tick() before they look at the effect, and some check first that nothing has happened
 * yet. Touch commands are observed through a recorder, uploads through a temporary writable
 * folder. Further tests cover the string helpers, the byte reader and the command table on their
 * own.
 */
#include "base/Console.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "engine/platform/TouchRecorder.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

// Reads the queue that forwarding fills.
class InspectableConsole : public Console {
public:
    std::vector<std::string> queued() {
        // The queue is copied under the console's own mutex, so the caller can compare the result
        // without holding the lock.
        std::lock_guard<std::mutex> lock(_DebugStringsMutex);
        return _DebugStrings;
    }
    bool forwarding() const { return _sendDebugStrings; }
};

// One end of a local socket pair is the client socket the handlers answer on; the test reads the
// other end. Posted work runs on scheduler ticks.
class ConsoleHandlerTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        EngineGLTest::SetUp();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, _ends), 0);
        // With a non-blocking test end, answer() returns once the waiting bytes are drained. A
        // blocking one would hang in every test that expects an empty reply.
        fcntl(peer(), F_SETFL, O_NONBLOCK);
        console = new InspectableConsole();
        // The touch list belongs to the process and not to the test, so TearDown compares with
        // this starting count instead of with zero.
        _touchesBefore = GLView::getAllTouches().size();
    }
    void TearDown() override {
        // The GL view keeps its fingers for the whole process: a simulated touch must end.
        EXPECT_EQ(GLView::getAllTouches().size(), _touchesBefore) << "a simulated touch is still down";
        console->release();
        // After the exit command the descriptor is already closed and its number may have been
        // given to something else, so forgetClient() sets it to -1 and the second close is
        // skipped.
        if (_ends[0] >= 0) close(_ends[0]);
        close(_ends[1]);
        EngineGLTest::TearDown();
    }

    int client() const { return _ends[0]; }
    int peer() const { return _ends[1]; }
    void forgetClient() { _ends[0] = -1; }

    // A command's own handler with the text after the command's name.
    void run(const std::string& name, const std::string& args = "") {
        const Console::Command* command = console->getCommand(name);
        // A fatal assertion leaves this helper but not the test that called it, so the test
        // carries on after a failed lookup; the streamed name tells which command was missing.
        ASSERT_NE(command, nullptr) << name;
        ASSERT_TRUE(command->callback) << name;
        command->callback(client(), args);
    }
    // A sub-command's handler; its text begins with the sub-command's name.
    void runSub(const std::string& name, const std::string& sub, const std::string& args) {
        const Console::Command* command = console->getCommand(name);
        ASSERT_NE(command, nullptr) << name;
        const Console::Command* subCommand = command->getSubCommand(sub);
        ASSERT_NE(subCommand, nullptr) << name << " " << sub;
        // The handler receives the whole text, sub-command name included: for a tap that is "tap
        // 10 20", not "10 20".
        subCommand->callback(client(), args);
    }

    // Everything the client has been sent so far.
    std::string answer() {
        std::string text;
        char buffer[4096];
        // Signed, because recv returns -1 when nothing is waiting and 0 when the client's end is
        // closed. Both values end the loop.
        ssize_t n;
        while ((n = recv(peer(), buffer, sizeof buffer, 0)) > 0) text.append(buffer, n);
        return text;
    }
    void sendToClient(const std::string& bytes) {
        // The test end does not block, so a message too large for the socket buffer would be sent
        // in part or refused; the size comparison catches that.
        ASSERT_EQ(send(peer(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    // Runs the posted functions with a time step of zero, so scheduled timers gain no time.
    static void tick() { Director::getInstance()->getScheduler()->update(0.0f); }

    InspectableConsole* console = nullptr;

private:
    int _ends[2] = {-1, -1};
    size_t _touchesBefore = 0;
};

// A final line feed adds no empty row, but a leading one does: "\na\n" gives two rows, "" and "a".
std::vector<std::string> lines(const std::string& text) {
    return Console::Utility::split(text, '\n');
}

TEST_F(ConsoleHandlerTest, HelpListsTheFifteenCommandsInNameOrderWithTabsByNameLength) {
    run("help");
    const std::vector<std::string> listed = lines(answer());
    ASSERT_EQ(listed.size(), 17u);  // the title's blank line and "Available commands:", then 15
    EXPECT_EQ(listed[0], "");
    EXPECT_EQ(listed[1], "Available commands:");
    std::vector<std::string> names;
    // Rows look like "\tfps\t\t\tTurn on...". The search from index 1 finds the tab at 4, so 3
    // characters are cut out, which is "fps".
    for (size_t i = 2; i < listed.size(); ++i) names.push_back(listed[i].substr(1, listed[i].find('\t', 1) - 1));
    EXPECT_EQ(names, (std::vector<std::string>{"allocator", "config", "debugmsg", "director", "exit", "fileutils",
                                               "fps", "help", "projection", "resolution", "scenegraph", "texture",
                                               "touch", "upload", "version"}));
    // The padding shrinks by one tab for each full eight characters of the name: "fps" with 3 and
    // "version" with 7 get three tabs, "allocator" with 9 and "scenegraph" with 10 get two.
    EXPECT_EQ(listed[2], "\tallocator\t\tDisplay allocator diagnostics for all allocators. Args: [-h | help | ]");
    EXPECT_EQ(listed[8], "\tfps\t\t\tTurn on / off the FPS. Args: [-h | help | on | off | ]");
    EXPECT_EQ(listed[12], "\tscenegraph\t\tPrint the scene graph");
    EXPECT_EQ(listed[16], "\tversion\t\t\tprint version string ");
}

TEST_F(ConsoleHandlerTest, HelpListingSkipsCommandsWithoutHelpAndStopsTabsAt24Bytes) {
    std::map<std::string, Console::Command> commands;
    // An empty help text keeps a command out of the listing.
    commands["hidden"] = Console::Command("hidden", "");
    commands["abcdefghijklmnopqrstuvwx"] = Console::Command("abcdefghijklmnopqrstuvwx", "long");
    commands["abcdefghijklmnop"] = Console::Command("abcdefghijklmnop", "sixteen");
    Console::sendHelp(client(), commands, "T\n");
    // Sixteen characters leave one tab and twenty-four leave none, so the help text follows the
    // longer name directly. The rows come in map order, where a name sorts before a longer one
    // that begins with it.
    EXPECT_EQ(answer(), "T\n\tabcdefghijklmnop\tsixteen\n\tabcdefghijklmnopqrstuvwx" "long\n");
}

TEST_F(ConsoleHandlerTest, DebugMessageForwardingFollowsOnAndAnyOtherTextTurnsItOff) {
    run("debugmsg");
    EXPECT_EQ(answer(), "Debug message is: off\n");
    runSub("debugmsg", "on", "on");
    run("debugmsg");
    EXPECT_EQ(answer(), "Debug message is: on\n");
    console->log("kept\n");
    EXPECT_EQ(console->queued(), std::vector<std::string>{"kept\n"});

    // The text still reaches the "on" handler, but the whole of it is compared, so the trailing
    // word turns forwarding off.
    runSub("debugmsg", "on", "on please");
    run("debugmsg");
    EXPECT_EQ(answer(), "Debug message is: off\n");
    runSub("debugmsg", "on", "on");
    runSub("debugmsg", "off", "off");
    EXPECT_FALSE(console->forwarding());

    console->log("dropped\n");
    // Turning forwarding off stops new strings from being queued, while those queued earlier stay.
    EXPECT_EQ(console->queued(), std::vector<std::string>{"kept\n"});
}

TEST_F(ConsoleHandlerTest, TapBeginsAndEndsOneTouchAtThePointOnTheNextTick) {
    TouchRecorder touches;
    touches.listen();
    runSub("touch", "tap", "tap 10 20");
    EXPECT_EQ(answer(), "");
    EXPECT_TRUE(touches.reports.empty()) << "the tap is posted to the main thread";
    tick();
    ASSERT_EQ(touches.summaries().size(), 2u);
    const auto& began = touches.reports[0];
    const auto& ended = touches.reports[1];
    EXPECT_EQ(began.code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(ended.code, EventTouch::EventCode::ENDED);
    // Equal ids show that the end belongs to the touch that was begun, and not to a second finger.
    EXPECT_EQ(began.ids, ended.ids);
    EXPECT_EQ(began.points, std::vector<Vec2>{Vec2(10, 20)});
    EXPECT_EQ(ended.points, std::vector<Vec2>{Vec2(10, 20)});
}

// The field sub selects the handler, and args is the full text it gets, starting with the same
// word.
struct BadTouch {
    const char* name;
    const char* sub;
    const char* args;
};

class ConsoleBadTouchTest : public ConsoleHandlerTest, public ::testing::WithParamInterface<BadTouch> {};

TEST_P(ConsoleBadTouchTest, AnswersInvalidArgumentsAndTouchesNothing) {
    TouchRecorder touches;
    touches.listen();
    runSub("touch", GetParam().sub, GetParam().args);
    // Ticks before checking, so that a touch posted by mistake would have reached the recorder.
    tick();
    EXPECT_EQ(answer(), "touch: invalid arguments.\n");
    EXPECT_TRUE(touches.reports.empty());
}

// The double blank in "tap  10 20" matters because Utility::split keeps empty pieces: it yields
// "tap", "", "10" and "20", four pieces instead of three. The infinity, NaN and 1e999 rows hold
// text that isFloat refuses, so no such coordinate may reach the view.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ConsoleBadTouchTest,
    ::testing::Values(BadTouch{"TapOneNumber", "tap", "tap 10"}, BadTouch{"TapLetterAfterNumber", "tap", "tap 10 2x"},
                      BadTouch{"TapThreeNumbers", "tap", "tap 1 2 3"},
                      BadTouch{"TapLeadingBlank", "tap", "tap  10 20"},
                      BadTouch{"TapInfinity", "tap", "tap inf 20"}, BadTouch{"TapNotANumber", "tap", "tap 10 nan"},
                      BadTouch{"TapOverflow", "tap", "tap 1e999 20"},
                      BadTouch{"SwipeThreeNumbers", "swipe", "swipe 0 0 10"},
                      BadTouch{"SwipeInfiniteEnd", "swipe", "swipe 0 0 inf 0"},
                      BadTouch{"SwipeNotANumber", "swipe", "swipe 0 nan 10 0"}),
    [](const ::testing::TestParamInfo<BadTouch>& info) { return std::string(info.param.name); });

TEST_F(ConsoleHandlerTest, HorizontalSwipeMovesOnePointAtATimeWithOneTouch) {
    TouchRecorder touches;
    touches.listen();
    runSub("touch", "swipe", "swipe 0 0 10 0");
    tick();
    // Eleven reports for a distance of 10: the beginning at x = 0, nine points from 1 to 9, and
    // the end at x = 10.
    ASSERT_EQ(touches.reports.size(), 11u);
    std::vector<Vec2> points;
    for (const auto& report : touches.reports) {
        EXPECT_EQ(report.ids, touches.reports[0].ids);
        points.push_back(report.points.at(0));
    }
    EXPECT_EQ(touches.reports.front().code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(touches.reports.back().code, EventTouch::EventCode::ENDED);
    std::vector<Vec2> expected;
    for (int x = 0; x <= 10; ++x) expected.emplace_back(x, 0);
    EXPECT_EQ(points, expected);
}

TEST_F(ConsoleHandlerTest, SteepSwipeMovesAlongY) {
    TouchRecorder touches;
    touches.listen();
    runSub("touch", "swipe", "swipe 5 9 5 4");
    tick();
    std::vector<Vec2> points;
    for (const auto& report : touches.reports) points.push_back(report.points.at(0));
    // Here x does not change and y falls from 9 to 4, so the walk has to step along y, and
    // downwards: six points for a distance of 5.
    EXPECT_EQ(points, (std::vector<Vec2>{{5, 9}, {5, 8}, {5, 7}, {5, 6}, {5, 5}, {5, 4}}));
}

// A far but finite end point: in float, "one less" of a huge distance is the same distance, so the
// walk must stop by count and still end the touch.
TEST_F(ConsoleHandlerTest, SwipeToAFarPointEndsAfterABoundedNumberOfMoves) {
    TouchRecorder touches;
    touches.listen();
    runSub("touch", "swipe", "swipe 0 0 3e38 0");
    tick();
    ASSERT_GE(touches.reports.size(), 2u);
    // At most 4096 moves, plus one report for the beginning and one for the end.
    EXPECT_LE(touches.reports.size(), 4096u + 2u);
    EXPECT_EQ(touches.reports.back().code, EventTouch::EventCode::ENDED);
}

// Ends so far apart that their distance overflows a float: every touch sent is still at a finite
// point on the way, and the touch ends where it was asked to.
class ConsoleFarSwipeTest : public ConsoleHandlerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConsoleFarSwipeTest, EveryTouchIsAtAFinitePoint) {
    TouchRecorder touches;
    touches.listen();
    runSub("touch", "swipe", std::string("swipe ") + GetParam());
    tick();
    ASSERT_GE(touches.reports.size(), 2u);
    for (const auto& report : touches.reports) {
        const Vec2 point = report.points.at(0);
        // From -3e38 to 3e38 the distance is 6e38, above the largest float of about 3.4e38.
        // Computed in float it becomes infinite, and points derived from it would be infinite or
        // NaN.
        ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << point.x << ", " << point.y;
    }
    EXPECT_EQ(touches.reports.back().code, EventTouch::EventCode::ENDED);
    std::istringstream numbers(GetParam());
    float x1, y1, x2, y2;
    // Reads the end points from the same text the handler was given, so the first and last touch
    // can be compared with exact values.
    numbers >> x1 >> y1 >> x2 >> y2;
    EXPECT_EQ(touches.reports.front().points.at(0), Vec2(x1, y1));
    EXPECT_EQ(touches.reports.back().points.at(0), Vec2(x2, y2));
}

INSTANTIATE_TEST_SUITE_P(Ends, ConsoleFarSwipeTest,
                         ::testing::Values("-3e38 -3e38 3e38 3e38", "3e38 -3e38 -3e38 3e38", "-3e38 0 3e38 3e38",
                                           "0 -3.4e38 1 3.4e38"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // these parameters with blanks, signs and points do not satisfy, so
                             // the index names the case.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(ConsoleHandlerTest, ResolutionWithThreeIntegersSetsTheDesignResolutionOnTheNextTick) {
    run("resolution", "800 600 2");
    // The handler has only posted the change, so the fixture's 480 x 320 must still be in force
    // before the tick.
    EXPECT_EQ(glView()->getDesignResolutionSize(), Size(480, 320));
    tick();
    EXPECT_EQ(glView()->getDesignResolutionSize(), Size(800, 600));
    EXPECT_EQ(glView()->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(answer(), "");
}

class ConsoleBadResolutionTest : public ConsoleHandlerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConsoleBadResolutionTest, AnswersWithTheUsageAndChangesNothing) {
    const ResolutionPolicy before = glView()->getResolutionPolicy();
    run("resolution", GetParam());
    tick();
    EXPECT_EQ(answer(),
              "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]\n");
    EXPECT_EQ(glView()->getDesignResolutionSize(), Size(480, 320));
    EXPECT_EQ(glView()->getResolutionPolicy(), before);
}

// The rows cover too few and too many values, a letter and a fraction where an integer is needed,
// policy numbers outside the valid range (9 and -1) and a negative width.
INSTANTIATE_TEST_SUITE_P(Arguments, ConsoleBadResolutionTest,
                         ::testing::Values("", "800 600", "800 x 2", "800 600 2 7", "800.5 600 2", "800 600 9",
                                           "-800 600 2", "800 600 -1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(ConsoleHandlerTest, WindowReportGivesSizesPolicyAndVisibleRect) {
    glView()->setDesignResolutionSize(240, 160, ResolutionPolicy::SHOW_ALL);
    // The report is registered as a sub-command with an empty name. The command's own handler
    // answers empty text with the usage line instead, as the bad-argument cases show.
    runSub("resolution", "", "");
    EXPECT_EQ(answer(),
              "Window Size:\n\t240 x 160 (points)\n\t240 x 160 (pixels)\n\t240 x 160 (design resolution)\n"
              "Resolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 240 x 160\n");
}

TEST_F(ConsoleHandlerTest, ImmediateAnswersAndPostedChanges) {
    run("fps");
    EXPECT_EQ(answer(), "FPS is: off\n");
    runSub("fps", "on", "on");
    // The "on" handler only posts the switch; the display changes at the tick, and the query after
    // it then answers "on".
    EXPECT_FALSE(director()->isDisplayStats());
    tick();
    run("fps");
    EXPECT_EQ(answer(), "FPS is: on\n");

    runSub("projection", "2d", "2d");
    tick();
    run("projection");
    EXPECT_EQ(answer(), "Current projection: 2d\n");

    runSub("director", "pause", "pause");
    EXPECT_FALSE(director()->isPaused());
    tick();
    EXPECT_TRUE(director()->isPaused());

    run("allocator");
    EXPECT_EQ(answer(),
              "allocator diagnostics not available. CC_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in ccConfig\n");
    run("version");
    EXPECT_EQ(answer(), std::string(cocos2dVersion()) + "\n");
}

TEST_F(ConsoleHandlerTest, SceneGraphReportWalksTheRunningSceneDepthFirst) {
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setTag(7);
    parent->addChild(Node::create());
    scene->addChild(parent);
    director()->runWithScene(scene);
    // The scene becomes the running one when a frame is stepped, and the report walks the running
    // scene.
    stepFrame();
    run("scenegraph");
    EXPECT_EQ(answer(), "");
    tick();
    const std::string report = answer();
    const std::vector<std::string> rows = lines(report);
    // Seven rows: a blank line, the scene, its camera, the parent, the child, the total and the
    // prompt. The number of dashes gives the depth, so the child of the parent node has two.
    ASSERT_EQ(rows.size(), 7u) << report;
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], " <Scene | tag = -1>");
    EXPECT_EQ(rows[2].substr(0, 2), "- ");  // the default camera
    EXPECT_EQ(rows[3], "- <Node | Tag = 7");
    EXPECT_EQ(rows[4], "-- <Node | Tag = -1");
    EXPECT_EQ(rows[5], "Total Nodes: 4");
    EXPECT_EQ(rows[6], "> ");
}

TEST_F(ConsoleHandlerTest, FileReportListsPathsAndTheCache) {
    FileUtils* files = FileUtils::getInstance();
    // FileUtils is shared by the whole process, so the search paths are saved here and put back
    // once the report has been read.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    cctest::TempFolder resources;
    resources.write("probe.txt", "x");
    files->addSearchPath(resources.path(), true);
    // Empties the cache, so the lookup on the next line makes its one entry. The expected text
    // relies on that: the prompt must follow directly after the probe.txt row.
    files->purgeCachedEntries();
    const std::string found = files->fullPathForFilename("probe.txt");
    ASSERT_FALSE(found.empty());
    run("fileutils");
    tick();
    const std::string report = answer();
    files->setSearchPaths(searchPaths);
    EXPECT_NE(report.find("\nSearch Paths:\n" + resources.path() + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nWritable Path:\n" + files->getWritablePath() + "\n"), std::string::npos);
    EXPECT_NE(report.find("\nFull Path Cache:\nprobe.txt -> " + found + "\n> "), std::string::npos) << report;
    runSub("fileutils", "flush", "flush");
    // Checked without a tick, since flush clears the cache at once, whereas the report above was
    // read after one.
    EXPECT_TRUE(files->getFullPathCache().empty());
}

TEST_F(ConsoleHandlerTest, ExitClosesTheClientSocket) {
    run("exit");
    forgetClient();
    char byte;
    // Zero means the stream has ended. On a socket that is still open, this non-blocking read
    // would return -1.
    EXPECT_EQ(recv(peer(), &byte, 1, 0), 0) << "the client's end is closed";
}

class ConsoleUploadTest : public ConsoleHandlerTest {
protected:
    void SetUp() override {
        ConsoleHandlerTest::SetUp();
        _previous = FileUtils::getInstance()->getWritablePath();
        // Uploads land in the writable path, so it points to a temporary folder for the test. The
        // setting is shared by the process, and TearDown restores it.
        FileUtils::getInstance()->setWritablePath(writable.path());
    }
    void TearDown() override {
        FileUtils::getInstance()->setWritablePath(_previous);
        ConsoleHandlerTest::TearDown();
    }
    std::string fileText(const std::string& name) const {
        std::ifstream in(writable.path() + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& name) const { return std::ifstream(writable.path() + name).good(); }

    cctest::TempFolder writable;

private:
    std::string _previous;
};

TEST_F(ConsoleUploadTest, WritesTheDecodedGroupsAndDropsAPartialLastGroup) {
    // After the name come two full groups, "QUJD" and "REVG", which decode to ABCDEF, and then the
    // three characters "R0g". They do not fill a group of four and are dropped.
    sendToClient("notes.bin QUJDREVG" "R0g\nnext line");
    run("upload");
    EXPECT_EQ(answer(), "");
    EXPECT_EQ(fileText("notes.bin"), "ABCDEF");
    char rest[16] = {};
    // The nine bytes of "next line" must still be waiting on the client socket, because the upload
    // may not read past the line feed.
    EXPECT_EQ(recv(client(), rest, sizeof rest, 0), 9) << "the upload stops at the line's end";
}

TEST_F(ConsoleUploadTest, DataEndingWithTheStreamKeepsWholeGroups) {
    sendToClient("end.bin QUJD");
    // Closes just the sending direction, so the handler meets the end of the stream where a line
    // feed would otherwise stand.
    shutdown(peer(), SHUT_WR);
    run("upload");
    EXPECT_EQ(fileText("end.bin"), "ABC");
}

TEST_F(ConsoleUploadTest, RefusesANameThatLeavesTheFolder) {
    sendToClient("../escape.bin QUJD\n");
    run("upload");
    EXPECT_EQ(answer(), "upload: invalid file name!\n");
    // The reply alone would not prove that nothing was written, so the folder above is checked as
    // well.
    EXPECT_FALSE(std::ifstream(writable.path() + "../escape.bin").good());
}

TEST_F(ConsoleUploadTest, AnswersWhenTheFileCannotBeMade) {
    sendToClient(" QUJD\n");  // no name: the target is the writable folder itself
    run("upload");
    EXPECT_EQ(answer(), "can't create file!\n");
}

TEST_F(ConsoleHandlerTest, AReplyThatIsExactlyThePromptIsRefused) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Console::Utility::sendToConsole(client(), "> ", 2), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bad parameter error: a buffer is the prompt string.\n");
    EXPECT_EQ(answer(), "");
    // Only a buffer that equals the prompt is refused; one that merely begins with it is sent
    // whole, and the byte count is returned.
    EXPECT_EQ(Console::Utility::sendToConsole(client(), "> x", 3), 3);
    EXPECT_EQ(answer(), "> x");
}

TEST_F(ConsoleHandlerTest, LongRepliesArriveWholeAndFormattedRepliesAreCut) {
    const std::string longReply(1300, 'r');
    EXPECT_EQ(Console::Utility::sendToConsole(client(), longReply.data(), longReply.size()), 1300);
    EXPECT_EQ(answer(), longReply);
    const std::string huge(20000, 'h');
    // Formatted replies are cut at 16385 bytes, and the return value is the count after the cut.
    // Nobody reads the other end during the call, so the reply has to fit into the socket buffer
    // or the blocking send would wait forever.
    EXPECT_EQ(Console::Utility::mydprintf(client(), "%s", huge.c_str()), 16385);
    EXPECT_EQ(answer(), std::string(16385, 'h'));
}

TEST(ConsoleUtilityTest, SplitAndIsFloat) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Console::Utility::split("a b", ' '), (Pieces{"a", "b"}));
    EXPECT_EQ(Console::Utility::split("a  b", ' '), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Console::Utility::split(" a", ' '), (Pieces{"", "a"}));
    // A separator at the end adds no empty piece, unlike one at the start or two in a row.
    EXPECT_EQ(Console::Utility::split("a ", ' '), (Pieces{"a"}));
    EXPECT_EQ(Console::Utility::split("", ' '), Pieces{});
    Pieces existing{"x"};
    // This overload appends to the caller's vector and keeps what it already holds.
    EXPECT_EQ(Console::Utility::split("y", ' ', existing), (Pieces{"x", "y"}));

    for (const char* good : {"10", "-2.5", "1e3", "3e38"}) EXPECT_TRUE(Console::Utility::isFloat(good)) << good;
    for (const char* bad : {"", " 1", "1 ", "2x", "inf", "-inf", "nan", "1e999", "x"})
        EXPECT_FALSE(Console::Utility::isFloat(bad)) << bad;
}

class ConsoleSocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    void TearDown() override {
        close(ends[0]);
        // A test that closes this end itself sets it to -1, so that it is not closed twice.
        if (ends[1] >= 0) close(ends[1]);
    }
    int ends[2] = {-1, -1};
};

TEST_F(ConsoleSocketTest, ReadBytesStopsAtALineFeedAtTheLimitOrAtTheEnd) {
    ASSERT_EQ(send(ends[1], "ab\ncdefgh", 9, 0), 9);
    char buffer[8] = {};
    bool more = true;
    // The line feed is stored but not counted: the buffer holds three bytes, the result is 2. The
    // flag more is false because the line is complete, while the next call stops at its limit of 4
    // and sets it to true.
    EXPECT_EQ(Console::readBytes(ends[0], buffer, 4, &more), 2);
    EXPECT_FALSE(more);
    EXPECT_EQ(std::string(buffer, 3), "ab\n");
    EXPECT_EQ(Console::readBytes(ends[0], buffer, 4, &more), 4);
    EXPECT_TRUE(more);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    close(ends[1]);
    ends[1] = -1;
    // "gh" is still queued when the sender closes, yet the result is 0: reaching the end of the
    // stream before a line feed or the limit gives no count for the bytes read on the way.
    EXPECT_EQ(Console::readBytes(ends[0], buffer, 4, &more), 0);
    EXPECT_FALSE(more);
}

// Atomic because the handler raises it on the reading thread while the writer thread polls it.
std::atomic<int> g_interruptions{0};
void countInterruption(int) { ++g_interruptions; }

// Signals that interrupt the wait for data must not cost bytes: the four bytes that come after them
// are all stored and counted.
TEST_F(ConsoleSocketTest, ReadBytesKeepsEveryByteAcrossInterruptedReads) {
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = countInterruption;  // no SA_RESTART: a blocked recv fails with EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &previous), 0);
    g_interruptions = 0;
    const pthread_t reader = pthread_self();
    std::thread writer([&] {
        while (g_interruptions < 3) {
            // Aimed at the reading thread, since a signal sent to the process could be handled by
            // the writer instead. The data goes out only after at least three signals have been
            // handled.
            pthread_kill(reader, SIGUSR2);
            std::this_thread::yield();
        }
        send(ends[1], "QUJD", 4, 0);
    });
    // Filled with a character that is not in the data, so a skipped position would show up in the
    // comparison.
    char buffer[4] = {'=', '=', '=', '='};
    bool more = false;
    const ssize_t count = Console::readBytes(ends[0], buffer, 4, &more);
    // The writer must be finished before the old handler returns: the default action of SIGUSR2
    // ends the process, and a late signal would trigger it.
    writer.join();
    sigaction(SIGUSR2, &previous, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 4), "QUJD");
}

TEST(ConsoleCommandTest, AddingReplacesWholeCommandsAndSubCommands) {
    auto* console = new Console();
    std::vector<std::string> calls;
    Console::Command first("tool", "first help", [&](int, const std::string&) { calls.push_back("first"); });
    first.addSubCommand({"a", "a help"});
    console->addCommand(first);
    console->addCommand({"tool", "second help", [&](int, const std::string&) { calls.push_back("second"); }});
    const Console::Command* tool = console->getCommand("tool");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->help, "second help");
    // The second "tool" replaces the first as a whole, so the sub-command "a" goes with it and is
    // not merged into the new entry.
    EXPECT_TRUE(tool->subCommands.empty());
    tool->callback(-1, "");
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    console->addSubCommand("tool", {"b", "b help"});
    // Adding a sub-command to an unknown command must not create that command.
    console->addSubCommand("missing", {"c", "c help"});
    EXPECT_NE(console->getCommand("tool")->getSubCommand("b"), nullptr);
    EXPECT_EQ(console->getCommand("missing"), nullptr);

    // A copy is deep: changing it leaves the table alone.
    Console::Command copy = *console->getCommand("tool");
    copy.subCommands["b"].help = "changed";
    EXPECT_EQ(console->getCommand("tool")->getSubCommand("b")->help, "b help");
    // The console is reference counted, so the test gives up its reference instead of deleting the
    // object.
    console->release();
}

}  // namespace
