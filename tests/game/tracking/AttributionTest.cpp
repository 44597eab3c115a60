// The attribution tracker and its wrapper: what the stand-in client is given, the inviting player
// read from the invitation link, and the tracker's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameSettings.h"
#include "LoginManager.h"
#include "StoreFixture.h"
#include "UAWrapper.h"
#include "UAWrapperSDK/AttributionClient.h"
#include "UAWrapperSDK/Tracker.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace gametest {
namespace {

// Resets the wrapper around each test, because the tracker lives in static functions and refuses a
// second start while it is running.
class AttributionTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        GameSettings::Init();
        UAWrapper::Reset();
    }
    void TearDown() override {
        UAWrapper::Reset();
        // The login manager is a singleton, so an invited id left here would be seen by later
        // tests.
        LoginManager::GetInstance()->SetInvitedPlayerID(0);
        StoreTest::TearDown();
    }
    // Runs one scheduler update, which is when the wrapper hands out the inviting player's id.
    static void NextFrame() { cocos2d::Director::getInstance()->getScheduler()->update(1.0f / 60); }
    static bool Logged(const std::string& line) {
        const auto& lines = Tracker::GetLogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The default id passes IsValidXID, and the three event tokens differ, so a test can tell
    // which one was chosen.
    static InitializationOptions Options(const std::string& xid = "20000000001") {
        InitializationOptions options(xid, "4817203");
        AdjustOptions adjust("k7x2m9q4d1zf");
        adjust.AddEvent("AppOpen", "aaaaaa");
        adjust.AddEvent("Registration", "bbbbbb");
        adjust.AddEvent("Purchase", "cccccc");
        options.adjust = adjust;
        return options;
    }
    // Needs at least one sent event, since back() of an empty list is undefined; hence the size
    // checks that come first in the tests.
    static const AttributionClient::Event& Last() { return AttributionClient::GetSentEvents().back(); }
    static std::string Parameter(const AttributionClient::Event& event, const std::string& key) {
        for (const auto& [name, value] : event.parameters) {
            if (name == key) return value;
        }
        // A marker instead of an empty text, so that a parameter that was not sent differs from
        // one sent empty.
        return "<none>";
    }
};

struct XidCase {
    const char* name;
    const char* xid;
    bool valid;
};

class ValidXidTest : public ::testing::TestWithParam<XidCase> {};

// Among the eleven-digit cases, a first digit of 2, 3, 4, 7 or 9 is accepted and 1, 5 or 6 is
// refused. Past64Bits must be refused too, and not wrap round into some number that looks valid.
TEST_P(ValidXidTest, ElevenDigitsOfTheRightFamilies) {
    EXPECT_EQ(Tracker::IsValidXID(GetParam().xid), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, ValidXidTest,
    ::testing::Values(XidCase{"Two", "20000000001", true}, XidCase{"Three", "39999999999", true},
                      XidCase{"Four", "40000000000", true}, XidCase{"Seven", "70000000000", true},
                      XidCase{"Nine", "99999999999", true}, XidCase{"One", "19999999999", false},
                      XidCase{"Five", "50000000000", false}, XidCase{"Six", "60000000000", false},
                      XidCase{"TenDigits", "2000000000", false},
                      XidCase{"TwelveDigits", "200000000000", false}, XidCase{"Text", "2000000000x", false},
                      XidCase{"Empty", "", false}, XidCase{"Past64Bits", "99999999999999999999999", false}),
    [](const ::testing::TestParamInfo<XidCase>& info) { return std::string(info.param.name); });

TEST_F(AttributionTest, StartingReportsTheLaunchOnceAndASecondStartFails) {
    EXPECT_TRUE(Tracker::Initialize(Options()));
    ASSERT_EQ(AttributionClient::GetSentEvents().size(), 1u);
    EXPECT_EQ(Last().name, "AppOpen");
    EXPECT_EQ(Last().token, "aaaaaa");
    EXPECT_EQ(Parameter(Last(), "XID"), "20000000001");
    EXPECT_EQ(Parameter(Last(), "gameID"), "4817203");
    EXPECT_EQ(Parameter(Last(), "UASDKVersion"), "1.0");
    // The second id is valid as well, so the refusal can only come from the tracker already
    // running. The event count stays at one, which shows that nothing was sent before the check.
    EXPECT_FALSE(Tracker::Initialize(Options("30000000001")));
    EXPECT_EQ(AttributionClient::GetSentEvents().size(), 1u);
    EXPECT_TRUE(
        Logged("UA Tracker: Initialization failed. Please call TearDown() before trying to initialize the "
               "tracker again."));
}

TEST_F(AttributionTest, AnInvalidIdIsLoggedAndTheStartGoesOn) {
    // Unlike a bad environment or log level, a bad id does not stop the start: the launch event
    // still goes out.
    EXPECT_TRUE(Tracker::Initialize(Options("123")));
    EXPECT_TRUE(Logged("Invalid XID: 123."));
    EXPECT_EQ(AttributionClient::GetSentEvents().size(), 1u);
}

TEST_F(AttributionTest, ABadEnvironmentOrLogLevelFailsTheStartWithALogLine) {
    InitializationOptions environment = Options();
    environment.environment = 2;
    EXPECT_FALSE(Tracker::Initialize(environment));
    EXPECT_TRUE(Logged("NotImplementedExcpetion: 2 is not a valid environment"));
    // The tear down between the two starts makes sure that the second failure comes from the log
    // level and not from the check for a running tracker.
    Tracker::TearDown();
    InitializationOptions level = Options();
    level.logLevel = 9;
    EXPECT_FALSE(Tracker::Initialize(level));
    EXPECT_TRUE(Logged("NotImplementedExpection: 9 is not a valid log level"));
}

TEST_F(AttributionTest, RegistrationPurchaseAndUnknownEvents) {
    ASSERT_TRUE(Tracker::Initialize(Options()));
    EXPECT_TRUE(Tracker::OnRegistration(Tracker::kEmail));
    EXPECT_EQ(Last().name, "Registration");
    EXPECT_EQ(Last().token, "bbbbbb");
    EXPECT_EQ(Parameter(Last(), "event_name"), "Registration");
    EXPECT_EQ(Parameter(Last(), "registrar"), "Email");
    // Only the presence of this parameter is checked, not its value.
    EXPECT_NE(Parameter(Last(), "idfv"), "<none>");

    EXPECT_TRUE(Tracker::TrackPurchase(0.99, "USD"));
    EXPECT_DOUBLE_EQ(Last().revenue, 0.99);
    EXPECT_EQ(Last().currency, "USD");
    // A purchase of zero is still reported, but the currency passed with it is left out. The other
    // way round, an amount of 1 without a currency is refused.
    EXPECT_TRUE(Tracker::TrackPurchase(0, "USD"));
    EXPECT_EQ(Last().currency, "");
    EXPECT_FALSE(Tracker::TrackPurchase(1, ""));

    // Options() gives no token for LeveledUp, so the call fails and the number of sent events must
    // stay as it is here.
    const size_t sent = AttributionClient::GetSentEvents().size();
    EXPECT_FALSE(Tracker::TrackCustomEvent("LeveledUp", "", 0, {}));
    EXPECT_TRUE(
        Logged("UA Tracker: TrackCustomEvent() call failed, Adjust_LeveledUpToken not found in the initInfo "
               "dictionary passed to Initialize()"));
    EXPECT_EQ(AttributionClient::GetSentEvents().size(), sent);
}

TEST_F(AttributionTest, AnEventTokenIsSetOnce) {
    AdjustOptions adjust("k7x2m9q4d1zf");
    adjust.AddEvent("AppOpen", "first1");
    // The later token for the same event is ignored; it does not replace the first.
    adjust.AddEvent("AppOpen", "second");
    EXPECT_EQ(adjust.GetEventToken("AppOpen"), "first1");
}

TEST_F(AttributionTest, TheWrapperStartsOnceAndReportsOnlyKnownNetworks) {
    // A registration reported before the start is dropped and not kept for later: after Init the
    // launch event is the only one sent.
    UAWrapper::OnRegistration(31);
    EXPECT_TRUE(AttributionClient::GetSentEvents().empty());
    EXPECT_TRUE(UAWrapper::Init("20000000001", false));
    // The second call also returns true but changes nothing: there is no second launch event, and
    // the last check still finds the first id.
    EXPECT_TRUE(UAWrapper::Init("20000000002", false));
    EXPECT_EQ(AttributionClient::GetSentEvents().size(), 1u);
    // Networks 30 and 24 send no event, while 31 is reported with the registrar Email.
    UAWrapper::OnRegistration(30);
    UAWrapper::OnRegistration(24);
    EXPECT_EQ(AttributionClient::GetSentEvents().size(), 1u);
    UAWrapper::OnRegistration(31);
    EXPECT_EQ(Parameter(Last(), "registrar"), "Email");
    EXPECT_EQ(Parameter(Last(), "XID"), "20000000001");
}

struct InviteCase {
    const char* name;
    const char* link;
    const char* invited;
};

class InviteLinkTest : public AttributionTest, public ::testing::WithParamInterface<InviteCase> {};

TEST_P(InviteLinkTest, TheLabelNamesTheInvitingPlayerOnlyAsAnId) {
    // The link is set before the wrapper starts, so that this start finds it.
    ScopedEnv link("CC_INVITE_LINK", GetParam().link);
    UAWrapper::Init("20000000001", false);
    // The id is not there straight after Init; it arrives with the next scheduler update.
    EXPECT_EQ(UAWrapper::GetInvitedPlayerId(), "");
    NextFrame();
    EXPECT_EQ(UAWrapper::GetInvitedPlayerId(), GetParam().invited);
}

// Largest is 2^64 - 1, the last value that fits in 64 bits; one more gives no id. A label has to
// be a number as a whole: 7abc is not read as 7, and -1 does not wrap round to the largest value.
INSTANTIATE_TEST_SUITE_P(
    Links, InviteLinkTest,
    ::testing::Values(InviteCase{"Seven", "https://invite.example/i?label=7", "7"},
                      InviteCase{"AmongOthers", "https://invite.example/i?a=1&label=123&b=2", "123"},
                      InviteCase{"Largest", "https://invite.example/i?label=18446744073709551615",
                                 "18446744073709551615"},
                      InviteCase{"Letters", "https://invite.example/i?label=7abc", ""},
                      InviteCase{"Negative", "https://invite.example/i?label=-1", ""},
                      InviteCase{"Past64Bits", "https://invite.example/i?label=18446744073709551616", ""},
                      InviteCase{"NoLabel", "https://invite.example/i?x=7", ""}),
    [](const ::testing::TestParamInfo<InviteCase>& info) { return std::string(info.param.name); });

TEST_F(AttributionTest, ATrackerStartedAfterTheFirstLoginGivesTheInvitedIdOnce) {
    ScopedEnv link("CC_INVITE_LINK", "https://invite.example/i?label=77");
    // The first login asks before the tracking id, and so the tracker, is known.
    EXPECT_EQ(UAWrapper::GetInvitedPlayerId(), "");
    UAWrapper::Init("20000000001", false);
    NextFrame();
    // The earlier question came back empty, so the id has to reach the login manager by itself
    // once the tracker has it.
    EXPECT_EQ(LoginManager::GetInstance()->GetInvitedPlayerID(), 77u);
    // The id is cleared and the wrapper started again with the same link in place. A result of 0
    // shows that the 77 is not handed over a second time.
    LoginManager::GetInstance()->SetInvitedPlayerID(0);
    UAWrapper::Reset();
    UAWrapper::Init("20000000001", false);
    NextFrame();
    EXPECT_EQ(LoginManager::GetInstance()->GetInvitedPlayerID(), 0u);
}

}  // namespace
}  // namespace gametest
