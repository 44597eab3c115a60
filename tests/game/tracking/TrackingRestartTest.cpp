// A game killed while its batch is with the service, then started again on the same folder: the
// batch goes again as it was, and the service stores it once; a count made while it was out is kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameSettings.h"
#include "TrackingFixture.h"
#include "WebRequest.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "support/ChildTest.h"
#include "support/WaitBudget.h"

namespace gametest {
namespace {

const char kChildFolder[] = "CC_TRACKING_CHILD_FOLDER";
const char kMadeMarker[] = "k2-made";

// Run only as the child of the test below: a game on the parent's folder that counts twice, sends
// until it is killed, and counts once more while its batch is out, leaving kMadeMarker once a frame
// has passed since.
TEST(TrackingChild, DISABLED_CountsAndSendsUntilKilled) {
    const char* folder = std::getenv(kChildFolder);
    ASSERT_NE(folder, nullptr);
    cocos2d::FileUtils::getInstance()->setWritablePath(folder);
    GameSettings::Shutdown();
    GameSettings::Init();
    auto* web = new XTRackWebInterface(std::string(folder) + "tracking.db3");
    for (const char* counter : {"k0", "k1"}) {
        XCall call("Track.logCount", true);
        call.AddArg("counter", counter);
        web->AddCall(call);
    }
    bool counted = false;
    bool marked = false;
    for (int frame = 0; frame < 60 * 600; ++frame) {
        cocos2d::Director::getInstance()->getScheduler()->update(1.0f / 60);
        web->Advance(1.0f / 60);
        web->Execute();
        if (counted && !marked) marked = std::ofstream(std::string(folder) + kMadeMarker).good();
        if (!counted && web->IsRequestInFlight()) {
            XCall call("Track.logCount", true);
            call.AddArg("counter", "k2");
            web->AddCall(call);
            counted = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

pid_t StartChild(const std::string& folder) {
    return cctest::StartChildTest("TrackingChild.DISABLED_CountsAndSendsUntilKilled",
                                  {std::string(kChildFolder) + "=" + folder});
}

using TrackingRestartTest = TrackingTest;

TEST_F(TrackingRestartTest, AGameKilledWhileItsBatchIsCarriedOutSendsItOnceAfterItsRestart) {
    StartGame();
    ASSERT_TRUE(Settle());
    StopGame();
    GameSettings::Shutdown();

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    server->GetFaults().Add({gameserver::FaultKind::Hold, 0, [&held, &release] {
                                 held = true;
                                 while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                             }});
    const pid_t child = StartChild(writable.path());
    ASSERT_GT(child, 0);
    const std::string marker = writable.path() + kMadeMarker;
    cctest::waitUntil([&] { return held && std::filesystem::exists(marker); });
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    release = true;
    ASSERT_TRUE(held) << "the child's batch never reached the service";
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the child never counted while its batch was out";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The restart, on the same folder.
    GameSettings::Init();
    StartGame();
    ASSERT_TRUE(Settle());
    web->AddCall(Count("after"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"k0", "k1", "k2", "after"}));
    EXPECT_EQ(Devices(), 1);
}

}  // namespace
}  // namespace gametest
