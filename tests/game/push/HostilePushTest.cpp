// Pushes of hostile sizes: a 1 MiB name in a record is cut before it goes into a push, and a 1 MiB push
// from a hostile reply is skipped by the device, which keeps its log small and goes on with the next push.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PushFixture.h"
#include "PushNotificationManager.h"
#include "engine/network/NetworkTestSupport.h"

namespace {

using cocos2d::RemoteNotificationServiceLinux;
using pushtest::PushTest;

// 1048576 bytes, far above the bounds checked in both tests.
constexpr size_t kMebibyte = 1 << 20;

TEST_F(PushTest, AMebibyteSenderNameGivesPushesOfBoundedSize) {
    KnowUsers(std::string(kMebibyte, 'a'), "bob");
    GiveBADevice(RemoteNotificationServiceLinux::Permission::Ask);
    // Both kinds of push put the sender's name in their text, so each is sent once to show that
    // each cuts it.
    PushNotificationManager::SendYourTurnNotification(userB);
    PushNotificationManager::SendNudgeNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 2u);
    for (const auto& payload : viewB.shown) EXPECT_LE(payload.at("alert").size(), 1024u);
    EXPECT_EQ(deviceB->getBadgeNumber(), 2);
}

TEST_F(PushTest, AMebibytePushFromAHostileReplyIsSkippedAndTheNextOneShows) {
    std::vector<long long> asked;
    // Takes the place of the server's fetch and gives the same two pushes on every call, noting
    // the position it was asked from.
    const auto hostile = [&asked](const std::string&, long long after,
                                  RemoteNotificationServiceLinux::FetchDone done) {
        asked.push_back(after);
        std::vector<RemoteNotificationServiceLinux::Push> pushes;
        pushes.push_back(
            {1, {{"name", "turn_event"}, {"alert", std::string(kMebibyte, 'x')}, {"badge", "1"}}});
        pushes.push_back({2, {{"name", "turn_event"}, {"alert", "Your turn"}, {"badge", "1"}}});
        done(true, pushes, 2);
    };
    RemoteNotificationServiceLinux device({deviceFolder.path(), [] { return std::string("b-device"); },
                                           RemoteNotificationServiceLinux::Permission::Allowed, 0.1f},
                                          hostile);
    std::vector<std::string> alerts;
    device.setDelegate(
        {nullptr, nullptr, [&alerts](const cocos2d::RemoteNotificationService::Payload& payload, bool) {
             alerts.push_back(payload.at("alert"));
         }});
    device.registerForRemoteNotifications(7);
    // A second fetch means the first reply has been dealt with to its end, so the checks below do
    // not run too early.
    ASSERT_TRUE(cctest::pumpUntil([&asked] { return asked.size() >= 2; }, 60));
    // One alert, although the second reply repeats both pushes: ids 1 and 2 are already behind the
    // device.
    EXPECT_EQ(alerts, std::vector<std::string>{"Your turn"});
    // Each push carries a badge of 1 and only one is shown, so the skipped push still counts.
    EXPECT_EQ(device.getBadgeNumber(), 2);
    EXPECT_EQ(asked[1], 2) << "the skipped push is not asked for again";
    const std::string log = deviceFolder.path() + "/pushes.log";
    // file_size throws for a missing file, so existence is asserted first.
    ASSERT_TRUE(std::filesystem::exists(log));
    // The oversized text alone would take the log far past 4096 bytes.
    EXPECT_LT(std::filesystem::file_size(log), 4096u);
}

}  // namespace
