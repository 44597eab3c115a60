// The heartbeat against the loopback server, driven by scripted scheduler ticks.
#include <gtest/gtest.h>

#include <string>

#include "GameConstants.h"
#include "Heartbeat.h"

#include "NetworkInfo.h"
#include "ServerOpsFixture.h"
#include "StoreFixture.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

// Differs from the default of 120 that HeartbeatPulseTest expects, so a beat after 100 seconds
// shows that the configured rate is in use.
constexpr int kPulse = 100;

class HeartbeatTest : public gametest::ServerOpsTest {
protected:
    void SetUp() override {
        gametest::ServerOpsTest::SetUp();
        // With this flag off Start schedules nothing, so tests that need beats rely on it being
        // set here.
        GameConstants::SetVirality(true);
        GameConstants::SetPulseRate(kPulse);
    }
    void TearDown() override {
        // The heartbeat, the connection type and the constants are shared by the whole process.
        // They are stopped or put back here so that one test's settings do not reach the next.
        Heartbeat::GetInstance()->Stop();
        NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
        GameConstants::SetVirality(false);
        GameConstants::SetPulseRate(120);
        gametest::ServerOpsTest::TearDown();
    }

    // Moves the clock on and lets the replies in; returns the beats the server has received.
    size_t Tick(float seconds) {
        cocos2d::Director::getInstance()->getScheduler()->update(seconds);
        // Without this wait the count could be read before a beat sent by this tick has reached
        // the server.
        EXPECT_TRUE(AwaitIdle());
        return Received().size();
    }

    bool Scheduled() {
        return cocos2d::Director::getInstance()->getScheduler()->isScheduled(
            CC_SCHEDULE_SELECTOR(Heartbeat::Beat), Heartbeat::GetInstance());
    }

    gametest::TestApplication app;
};

TEST_F(HeartbeatTest, BeatsAtOnceAndThenEveryPulse) {
    Heartbeat::GetInstance()->Start();
    // The count is a running total, not beats per tick: 1 at once, still 1 after 50 seconds, 2
    // after 100 and 3 after 200.
    EXPECT_EQ(Tick(0), 1u);
    // Waiting for a reply runs frames too, so the ticks stay well clear of the pulse boundary.
    EXPECT_EQ(Tick(kPulse / 2), 1u);
    EXPECT_EQ(Tick(kPulse / 2), 2u);
    EXPECT_EQ(Tick(kPulse), 3u);
    for (const auto& beat : Received()) {
        EXPECT_EQ(beat.body, "{\"gc\":5,\"v_gc\":0}");
        // rfind with position 0 tests for a prefix only, which leaves the query string free to
        // vary.
        EXPECT_EQ(beat.target.rfind("/mobile_controller/v_hb_strike?", 0), 0u);
    }
    Heartbeat::GetInstance()->Stop();
    EXPECT_FALSE(Scheduled());
    EXPECT_EQ(Tick(kPulse * 3), 3u);
}

class HeartbeatPulseTest : public HeartbeatTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeartbeatPulseTest, APulseThatIsNotPositiveBeatsAtTheDefaultPulse) {
    constexpr int kDefaultPulse = 120;
    // Replaces the rate set by SetUp and must come before Start. Zero and -5 should both act as
    // 120: no second beat after 60 seconds, one after 120.
    GameConstants::SetPulseRate(GetParam());
    Heartbeat::GetInstance()->Start();
    EXPECT_EQ(Tick(0), 1u);
    EXPECT_EQ(Tick(kDefaultPulse / 2), 1u);
    EXPECT_EQ(Tick(kDefaultPulse / 2), 2u);
}

INSTANTIATE_TEST_SUITE_P(Pulses, HeartbeatPulseTest, ::testing::Values(0, -5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may not contain a minus sign, so -5 cannot be used as
                             // its own name.
                             return info.param == 0 ? std::string("Zero") : std::string("Negative");
                         });

TEST_F(HeartbeatTest, WithTheFeatureOffNothingIsSentOrScheduled) {
    GameConstants::SetVirality(false);
    Heartbeat::GetInstance()->Start();
    EXPECT_FALSE(Scheduled());
    EXPECT_EQ(Tick(kPulse * 2), 0u);
    Heartbeat::GetInstance()->Stop();
}

TEST_F(HeartbeatTest, AnotherDeviceLanguageRunsTheTimerButSendsNothing) {
    gametest::ScopedEnv german("LANG", "de_DE.UTF-8");
    Heartbeat::GetInstance()->Start();
    // The language is checked apart from the feature flag: the timer runs here, yet three pulses
    // send nothing, whereas with the flag off there is no timer at all.
    EXPECT_TRUE(Scheduled());
    EXPECT_EQ(Tick(kPulse * 2), 0u);
    EXPECT_EQ(Tick(kPulse), 0u);
}

TEST_F(HeartbeatTest, AnOfflineBeatIsSkippedNotQueued) {
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE);
    Heartbeat::GetInstance()->Start();
    EXPECT_EQ(Tick(kPulse), 0u);
    EXPECT_EQ(Tick(kPulse), 0u);
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
    // Two pulses passed offline. Had those beats been queued, the server would now have received
    // three instead of one.
    EXPECT_EQ(Tick(kPulse), 1u);
}

}  // namespace
