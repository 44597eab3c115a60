/*
 * Checks the debug timers against a clock moved by hand, the version code made from the bundle
 * version text, and what the app controller does with device tokens and local notifications. The
 * timer fixture puts its own clock into Game, so elapsed times are exact and no test has to sleep.
 * Game, Notifications and the tracker keep their state between tests, so a test clears the parts
 * it reads before it starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppController.h"
#include "Game.h"
#include "Notifications.h"
#include "XTracker.h"
#include "platform/Application.h"
#include "platform/LocalNotificationService.h"
#include "platform/linux/notifications/StoredLocalNotificationService.h"
#include "support/TempFolder.h"

namespace {

// The load stages and debug timers on a scripted wall clock.
class GameTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Game::Reset();
        Game::SetClock([this] { return now; });
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    void TearDown() override {
        // The clock lambda holds a pointer to this fixture, so it must leave Game before the
        // fixture is destroyed.
        Game::SetClock(nullptr);
        Game::Reset();
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    void Advance(int milliseconds) {
        // Whole seconds are carried out of the microseconds: four steps of 250 ms end at one
        // second more and 0 microseconds. The product is an int, so one step must stay below about
        // 2147483 ms.
        now.microseconds += milliseconds * 1000;
        now.seconds += now.microseconds / 1000000;
        now.microseconds %= 1000000;
    }

    Game::Timeval now{1700000000, 0};
};

TEST_F(GameTimingTest, ATimerEndedTwiceCountsOnceAndARestartDropsTheInterruptedRun) {
    // Ending a timer that was not started must not create an entry for it.
    Game::kd_debug_ts_end("never started");
    EXPECT_EQ(Game::DebugTimers().count("never started"), 0u);

    Game::kd_debug_ts_start("load");
    Advance(250);
    // The restart at 250 ms moves the starting point, so the first end adds only the 100 ms after
    // it. The second end, 500 ms later, finds no running timer and adds nothing.
    Game::kd_debug_ts_start("load");
    Advance(100);
    Game::kd_debug_ts_end("load");
    Advance(500);
    Game::kd_debug_ts_end("load");

    const Game::_KD_DEBUG_TS& timer = Game::DebugTimers().at("load");
    EXPECT_EQ(timer.count, 1);
    EXPECT_FLOAT_EQ(timer.total, 100.0f);
    EXPECT_NE(Game::kd_debug_ts_print().find("load: 100 msec"), std::string::npos);
}

class VersionOnlyApp : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(GameVersionTest, TheVersionCodeIsTheVersionTextWithoutItsPoints) {
    struct Case {
        const char* text;
        unsigned code;
    };
    // The parts are joined without padding, so 2.0 gives just 20.
    for (const Case& c : {Case{"5.10.2", 5102u}, Case{"2.0", 20u}, Case{"1.0", 10u}}) {
        Game::Reset();
        VersionOnlyApp app;
        cocos2d::Application::setBundleVersion(c.text);
        EXPECT_EQ(Game::GetAppVersionCode(), c.code) << c.text;
    }
    Game::Reset();
}

TEST(AppControllerTest, ADeviceTokenIsStoredWithoutBracketsAndBlanks) {
    EXPECT_EQ(AppController::TokenFromDescription("<ab cd>"), "abcd");
    EXPECT_EQ(AppController::TokenFromDescription("<0a1b2c3d 4e5f6071 8293a4b5>"),
              "0a1b2c3d4e5f60718293a4b5");
    Notifications::Reset();
    AppController().didRegisterForRemoteNotifications("<ab cd>");
    EXPECT_EQ(Notifications::GetRemoteNotificationToken(), "abcd");
    Notifications::Reset();
}

TEST(AppControllerTest, ANotificationWhileActiveOnlyClearsTheLaunchTypeAndATappedOneIsTrackedOnce) {
    cctest::TempFolder folder;
    cocos2d::LocalNotificationService::setInstance(
        std::make_unique<cocos2d::StoredLocalNotificationService>(folder.path(), nullptr));
    Notifications::Reset();
    XTracker::GetTracker()->ClearLoggedCounts();
    std::vector<int> types;
    AppController controller;
    // The flag tells whether the app was active. With true the launch type stays SOURCE_NONE and
    // nothing is tracked, so the single count found below comes from the second call.
    controller.didReceiveLocalNotification({{"badge", "1"}, {"name", "daily_0_1"}}, true);
    types.push_back(Notifications::GetLaunchNotificationType());
    controller.didReceiveLocalNotification({{"badge", "3"}, {"name", "daily_0_1"}}, false);
    types.push_back(Notifications::GetLaunchNotificationType());
    Notifications::Reset();
    EXPECT_EQ(types, (std::vector<int>{Notifications::SOURCE_NONE, Notifications::SOURCE_LOCAL}));
    int tracked = 0;
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts()) {
        if (count.counter == "notification" && count.kingdom == "daily_0_1" && count.phylum == "local_notif")
            ++tracked;
    }
    EXPECT_EQ(tracked, 1);
    EXPECT_EQ(cocos2d::LocalNotificationService::getInstance()->getBadgeNumber(), 3);
    // The service was given the folder's path, so it is taken out while the temporary folder still
    // exists.
    cocos2d::LocalNotificationService::setInstance(nullptr);
}

}  // namespace
