#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Console.h"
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

TEST(ConsoleTest, DropsLinesWhileForwardingIsOff) {
    auto* console = new ForwardingConsole(false);
    console->log("ignored\n");
    EXPECT_TRUE(console->queued().empty());
    EXPECT_EQ(console->getReferenceCount(), 1u);
    console->release();
}

}  // namespace
