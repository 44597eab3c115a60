#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/Console.h"
#include "base/Director.h"
#include "base/Log.h"

namespace {

// Stands in for the console's own "debugmsg on" command and reads what it queued.
class ForwardingConsole : public cocos2d::Console {
public:
    explicit ForwardingConsole(bool forwarding) { _sendDebugStrings = forwarding; }
    std::vector<std::string> queued() {
        std::lock_guard<std::mutex> lock(_DebugStringsMutex);
        return _DebugStrings;
    }
};

TEST(LogTest, WritesALineToStandardOutput) {
    ::testing::internal::CaptureStdout();
    cocos2d::log("score %d of %s", 3, "five");
    cocos2d::CCLog("again");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "score 3 of five\nagain\n");
}

TEST(LogTest, LongMessageIsCutAt16380Characters) {
    std::string message(20000, 'm');
    ::testing::internal::CaptureStdout();
    cocos2d::log("%s", message.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(16380, 'm') + "\n");
}

TEST(LogTest, HandsEachLineToTheConsole) {
    auto* console = new ForwardingConsole(true);
    cocos2d::setLogConsole(console);
    ::testing::internal::CaptureStdout();
    cocos2d::log("hello %d", 1);
    ::testing::internal::GetCapturedStdout();
    cocos2d::setLogConsole(nullptr);
    cocos2d::log("after");

    EXPECT_EQ(console->queued(), std::vector<std::string>{"hello 1\n"});
    console->release();
}

// A worker logs while the main thread keeps swapping in a new console and deleting the old one, as a
// director's start and teardown do. A line on its way into a console must keep it alive: under the
// address sanitizer a console freed under a worker is a heap-use-after-free.
TEST(LogTest, WorkerLogsWhileConsolesComeAndGo) {
    constexpr int kLines = 2000;
    std::atomic<bool> done{false};
    ::testing::internal::CaptureStdout();
    std::thread worker([&] {
        for (int i = 0; i < kLines; ++i) cocos2d::log("worker line %d", i);
        done = true;
    });
    int consoles = 0;
    while (!done) {
        auto* console = new ForwardingConsole(true);
        cocos2d::setLogConsole(console);
        std::this_thread::yield();
        cocos2d::setLogConsole(nullptr);
        console->release();
        ++consoles;
    }
    worker.join();
    ::testing::internal::GetCapturedStdout();
    EXPECT_GT(consoles, 0);
}

// The same through the director, which makes its console at start and deletes it at teardown.
TEST(LogTest, WorkerLogsWhileTheDirectorIsTornDown) {
    std::atomic<bool> stop{false};
    ::testing::internal::CaptureStdout();
    std::thread worker([&] {
        while (!stop) cocos2d::log("worker line");
    });
    for (int round = 0; round < 20; ++round) {
        cocos2d::Director* director = cocos2d::Director::getInstance();
        director->end();
        director->mainLoop();
    }
    stop = true;
    worker.join();
    ::testing::internal::GetCapturedStdout();
}

TEST(ConsoleTest, DropsLinesWhileForwardingIsOff) {
    auto* console = new ForwardingConsole(false);
    console->log("ignored\n");
    EXPECT_TRUE(console->queued().empty());
    EXPECT_EQ(console->getReferenceCount(), 1u);
    console->release();
}

}  // namespace
