/*
 * Drives the device's local notification service on a scripted clock and checks what it takes,
 * keeps pending, delivers, logs and restores. Tests plan through Notifications, move deviceNow,
 * then run scheduler frames, since delivery happens while the scheduler is updated. Restart swaps
 * the service for a new one over the same folder, so what is listed afterwards came from disk. The
 * last test leaves the device aside and counts the requests that follow a tapped notification.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AppController.h"
#include "CommandManager.h"
#include "ReminderFixture.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"

namespace gametest {
namespace {

using Device = cocos2d::LocalNotificationService;

class DeviceNotificationsTest : public ReminderTest {
protected:
    static Device* DeviceService() { return Device::getInstance(); }

    // The result of CreateNotification is ignored, so a test can also plan a time the device
    // refuses and look at the pending list afterwards.
    static void Plan(const std::string& name, long long fireTime) {
        Notifications::NotificationItemInfo item;
        item.name = name;
        item.body = "Body of " + name;
        item.data = "auto_nudge";
        item.fireTime = static_cast<uint64_t>(fireTime);
        Notifications::CreateNotification(item);
    }

    // One second of scheduler time in frames of 1/60 s.
    static void PassOneSecond() {
        // Frames do not move deviceNow. A test sets the clock first and then runs the frames in
        // which the device notices it.
        for (int i = 0; i < 60; ++i) cocos2d::Director::getInstance()->getScheduler()->update(1.0f / 60);
    }

    std::string Log() const { return readWritable("local_notifications.log"); }

    // The device of a new run of the program on the same folder.
    static void Restart() {
        // The old instance goes first, so ConnectDevice meets a device that remembers nothing in
        // memory.
        Device::setInstance(nullptr);
        Notifications::Reset();
        Notifications::ConnectDevice();
    }
};

// The planner records only what the device took: the device says whether it did.
TEST_F(DeviceNotificationsTest, TheDeviceSaysWhetherItTookANotification) {
    Notifications::NotificationItemInfo item;
    item.name = "an42_0";
    // deviceNow is T, so these are one second past and exactly now. Both are refused, which makes
    // T + 1 the earliest time accepted.
    for (const long long fireTime : {T - 1, T}) {
        item.fireTime = static_cast<uint64_t>(fireTime);
        EXPECT_FALSE(Notifications::CreateNotification(item)) << fireTime;
    }
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    item.fireTime = static_cast<uint64_t>(T + 1);
    EXPECT_TRUE(Notifications::CreateNotification(item));
    EXPECT_EQ(PendingNames(), std::vector<std::string>{"an42_0"});
}

TEST_F(DeviceNotificationsTest, ANotificationIsPendingUntilItsSecondAndThenDeliveredOnce) {
    std::vector<std::string> received;
    DeviceService()->setReceiver([&received](const Device::Notification& n) { received.push_back(n.name); });
    Plan("an42_0", T + 3600);
    // One second short of the fire time: a full second of frames must deliver nothing and leave
    // the entry pending.
    deviceNow = T + 3599;
    PassOneSecond();
    EXPECT_EQ(PendingNames(), std::vector<std::string>{"an42_0"});
    EXPECT_TRUE(received.empty());
    deviceNow = T + 3600;
    PassOneSecond();
    // The second pass would deliver again if the entry stayed in the list after its delivery.
    PassOneSecond();
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    EXPECT_EQ(received, std::vector<std::string>{"an42_0"});
    // The log line is tab-separated: outcome, name, fire time, body, data. With T at 2000000000
    // the fire time reads 2000003600.
    EXPECT_NE(Log().find("delivered\tan42_0\t2000003600\tBody of an42_0\tauto_nudge"), std::string::npos)
        << Log();
}

TEST_F(DeviceNotificationsTest, ANameReplacesItsNamesakeAndATimeNotAfterTheDeviceClockIsDropped) {
    Plan("an42_0", T + 3600);
    Plan("an42_0", T + 7200);
    // A time equal to the clock and a time of zero are both dropped, so what remains is the second
    // an42_0 at T + 7200.
    Plan("an42_1", T);
    Plan("an42_2", 0);
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_EQ(Pending()[0].fireTime, T + 7200);
}

TEST_F(DeviceNotificationsTest, ARestartPastANotificationListsItAsDeliveredWhileClosed) {
    Plan("an42_0", T + 3600);
    Plan("an42_1", T + 86400);
    // T + 4000 lies past the first fire time (3600) and before the second (86400), so the restart
    // has one entry to report and one to keep.
    deviceNow = T + 4000;
    Restart();
    const auto shown = DeviceService()->collectShownWhileClosed();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "an42_0");
    EXPECT_EQ(PendingNames(), std::vector<std::string>{"an42_1"});
    EXPECT_NE(Log().find("delivered while closed\tan42_0"), std::string::npos) << Log();
}

TEST_F(DeviceNotificationsTest, TheFirstInitEmptiesTheDeviceAndTheNextChangesNothing) {
    Plan("an42_0", T + 3600);
    // The first call removes what was planned before it. Code that plans ahead of that call loses
    // its entries, while a repeated call keeps them.
    EXPECT_TRUE(Notifications::Init(7));
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    Plan("an42_1", T + 3600);
    EXPECT_TRUE(Notifications::Init(7));
    EXPECT_EQ(PendingNames(), std::vector<std::string>{"an42_1"});
}

TEST_F(DeviceNotificationsTest, AHandlerThatCancelsDuringDeliveryGetsNothingTwiceAndNothingCancelled) {
    Plan("an42_0", T + 10);
    Plan("an42_1", T + 20);
    Plan("an42_2", T + 30);
    std::vector<std::string> received;
    DeviceService()->setReceiver([&received](const Device::Notification& n) {
        received.push_back(n.name);
        // By T + 60 the three are due together. Handling an42_0 cancels an42_1 before its turn,
        // and each handled entry cancels itself, so the delivery loop must cope with its list
        // changing under it.
        Notifications::RemoveNotification("an42_1");
        Notifications::RemoveNotification(n.name);
    });
    deviceNow = T + 60;
    PassOneSecond();
    PassOneSecond();
    EXPECT_EQ(received, (std::vector<std::string>{"an42_0", "an42_2"}));
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
}

TEST_F(DeviceNotificationsTest, AStoreThatCannotBeReadStartsEmpty) {
    Plan("an42_0", T + 3600);
    // The service is dropped before its store is overwritten, so no live instance works on the
    // file meanwhile. The temporary stream closes at the end of its statement, which puts the
    // bytes on disk before Restart reads them.
    Device::setInstance(nullptr);
    std::ofstream(writable.path() + "device_notifications.db3", std::ios::trunc) << std::string(4096, 'x');
    Restart();
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    Plan("an42_1", T + 3600);
    EXPECT_EQ(PendingNames(), std::vector<std::string>{"an42_1"});
}

// A game opened by tapping a notification reads its command queue once at the main screen.
TEST_F(DeviceNotificationsTest, AGameOpenedFromANotificationRefreshesTheQueueOnceOnTheMainScreen) {
    GameSettings::SetIsLoggedIn(true);
    auto* board = static_cast<GameboardModel*>(GameboardModel::create());
    Model::sharedModel()->add(Model::GAMEBOARD, board);
    board->setState(GameboardModel::STATE_MAIN, false, true);
    ASSERT_TRUE(AwaitIdle());
    // Requests made while the board was set up are cleared, so the counts below begin with the
    // tap.
    server->ClearReceived();
    AppController().didReceiveLocalNotification({{"name", "an42_0"}, {"data", "auto_nudge"}}, false);
    const auto queueReads = [this] {
        int reads = 0;
        for (const auto& received : server->GetReceived()) {
            reads += received.target.find("commandqueue") != std::string::npos ? 1 : 0;
        }
        return reads;
    };
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    // One refresh may take several requests, so the test remembers the count and checks that a
    // second resume does not raise it.
    const int afterFirst = queueReads();
    EXPECT_GT(afterFirst, 0);
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(queueReads(), afterFirst);
}

}  // namespace
}  // namespace gametest
