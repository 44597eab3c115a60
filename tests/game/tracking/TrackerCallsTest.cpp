// What each reporting operation of the tracker queues, as the JSON it is sent as.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game.h"
#include "GameSettings.h"
#include "StoreFixture.h"
#include "XTracker.h"
#include "platform/Application.h"

namespace gametest {
namespace {

// The report is a function and not a list of arguments, so a case can also change a setting, such
// as the first run flag, just before it calls the tracker.
struct CallCase {
    const char* name;
    std::function<void(XTracker*)> report;
    std::string json;
};

class TrackerCallsTest : public StoreTest, public ::testing::WithParamInterface<CallCase> {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        GameSettings::Init();
        cocos2d::Application::setBundleVersion("5.1.0.1");
        Game::Reset();
        GameSettings::SetSelectedLocale("en_US");
        GameSettings::SetCountry("DE");
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    void TearDown() override {
        // The tracker and the bundle version are shared by the whole process, so both are put back
        // for the tests that follow.
        XTracker::GetTracker()->ClearLoggedCounts();
        cocos2d::Application::setBundleVersion("");
        Game::Reset();
        StoreTest::TearDown();
    }
};

TEST_P(TrackerCallsTest, QueuesOneCallWithItsArgumentsInOrder) {
    GetParam().report(XTracker::GetTracker());
    const auto& calls = XTracker::GetTracker()->GetLoggedCalls();
    // The call has to be the only one in the list, which works only because SetUp leaves the
    // tracker's records empty. The check also guards the index below.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], GetParam().json);
}

// The opening shared by the count cases. It leaves both the arguments and the call open, so each
// case adds its own arguments and the two closing braces.
const std::string kCount = "{\"method\":\"Track.logCount\",\"args\":{\"clientId\":\"2\",";

INSTANTIATE_TEST_SUITE_P(
    Reports, TrackerCallsTest,
    ::testing::Values(
        CallCase{"CountWithoutValue",
                 [](XTracker* t) { t->LogCount("c", "k", nullptr, nullptr, nullptr, nullptr, 0); },
                 kCount + "\"counter\":\"c\",\"kingdom\":\"k\"}}"},
        CallCase{"CountMinusFive",
                 [](XTracker* t) { t->LogCount("c", nullptr, nullptr, nullptr, nullptr, nullptr, -5); },
                 kCount + "\"counter\":\"c\",\"value\":\"-5\"}}"},
        CallCase{"LegacyDefaultClass",
                 [](XTracker* t) {
                     // With no class given, the tracker fills one in from the version code, a
                     // hyphen and the locale in lower case: 5101-en_us.
                     t->LogCountLegacy("yon_instl", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
                 },
                 kCount + "\"counter\":\"yon_instl\",\"class\":\"5101-en_us\"}}"},
        CallCase{"VisitOnTheFirstRun",
                 [](XTracker* t) {
                     // The flag is set inside the report, after SetUp has run. On a first run the
                     // visit carries neither the country nor the version.
                     GameSettings::SetFirstRun(true);
                     t->LogVisit("true");
                 },
                 "{\"method\":\"Track.logVisit\",\"args\":{\"clientId\":\"2\",\"isActive\":true}}"},
        CallCase{"VisitLater",
                 [](XTracker* t) {
                     // Once the first run is over, the same call adds the country as family and
                     // the version code as genus.
                     GameSettings::SetFirstRun(false);
                     t->LogVisit("true");
                 },
                 "{\"method\":\"Track.logVisit\",\"args\":{\"clientId\":\"2\",\"family\":\"DE\",\"genus\":"
                 "\"5101\","
                 "\"isActive\":true}}"},
        CallCase{"LanguageAfterAChange", [](XTracker* t) { t->LogLanguage("de_DE", "language", false); },
                 "{\"method\":\"Track.logLanguage\",\"args\":{\"clientId\":\"2\",\"language\":\"de_DE\","
                 "\"kingdom\":\"language\"}}"},
        CallCase{"LanguageChanged", [](XTracker* t) { t->LogLanguage("de_DE", "language", true); },
                 "{\"method\":\"Track.logLanguage\",\"args\":{\"clientId\":\"2\",\"language\":\"de_DE\","
                 "\"kingdom\":\"language\",\"isChanged\":true}}"},
        CallCase{
            "EconomyWithoutKingdom",
            [](XTracker* t) { t->logEconomy(10, "coins", 250, "spent", "vgoods", nullptr); },
            "{\"method\":\"Track.logEconomy\",\"args\":{\"clientId\":\"2\",\"amount1\":\"10\",\"currency1\":"
            "\"coins\",\"totalAmount\":\"250\",\"key1\":\"spent\",\"key2\":\"vgoods\"}}"},
        CallCase{
            "EconomyOfAnotherPlayer", [](XTracker* t) { t->logEconomyOpp("77", 5, "coins"); },
            "{\"method\":\"Track.logEconomy\",\"args\":{\"xid\":\"77\",\"clientId\":\"2\",\"amount1\":\"5\","
            "\"currency1\":\"coins\"}}"},
        CallCase{
            "GoodsUse", [](XTracker* t) { t->logGoodsUse("bomb", "consumable", "bomb", "guess", "", -1, 3); },
            "{\"method\":\"Track.logGoodsUse\",\"args\":{\"clientId\":\"2\",\"goodsName\":\"bomb\","
            "\"goodsType\":"
            "\"consumable\",\"goodSubtype\":\"\",\"kingdom\":\"bomb\",\"phylum\":\"guess\",\"class\":\"\","
            "\"amount1\":\"-1\",\"totalAmount\":\"3\"}}"},
        CallCase{"AssociateWithItsOwnOverride",
                 [](XTracker* t) {
                     // The 31 is sent as value2, while the 0 after it is left out. The last
                     // argument goes out as overrideSnid.
                     t->LogAssociate("42", "uid_mappings", nullptr, nullptr, nullptr, "42", 31, 0, "9");
                 },
                 "{\"method\":\"Track.logAssociate\",\"args\":{\"user_uid\":\"42\",\"clientId\":\"2\","
                 "\"attribute\":"
                 "\"uid_mappings\",\"value1\":\"42\",\"value2\":\"31\",\"overrideSnid\":\"9\"}}"},
        CallCase{"TextsEscaped", [](XTracker* t) { t->LogCount("a\"b\\c\x01"); },
                 kCount + "\"counter\":\"a\\\"b\\\\c\\u0001\"}}"}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

using TrackerIdentityTest = TrackerCallsTest;

// Of the models tried, only the iPad gives 8. The text iP is shorter than the word iPad and must
// fall back to 2 like a phone.
TEST_F(TrackerIdentityTest, TheClientIdFollowsTheDeviceModel) {
    ScopedEnv tablet("CC_DEVICE_MODEL", "iPad4,1");
    EXPECT_STREQ(XTracker::GetClientID(), "8");
    ScopedEnv phone("CC_DEVICE_MODEL", "iPhone9,1");
    EXPECT_STREQ(XTracker::GetClientID(), "2");
    ScopedEnv shortModel("CC_DEVICE_MODEL", "iP");
    EXPECT_STREQ(XTracker::GetClientID(), "2");
}

TEST_F(TrackerIdentityTest, AnInstallNamesTheStoreAndTheInstallId) {
    XTracker::GetTracker()->LogInstall();
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCalls().size(), 1u);
    // The install id is read from the settings, as it is no fixed text. Here genus carries the
    // country, whereas in a visit it carries the version code.
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCalls()[0],
              "{\"method\":\"Track.logInstall\",\"args\":{\"clientId\":\"2\",\"channel\":\"itunes\","
              "\"kingdom\":\"" +
                  GameSettings::GetInstallID() + "\",\"genus\":\"DE\"}}");
}

TEST_F(TrackerIdentityTest, TheLoadTimeIsCountedOncePerLaunch) {
    // The launch is set 1.5 seconds into the past, so there is a load time to report. The time
    // runs on the real clock, so the test checks the names of the count and not its value.
    Game::SetAppLaunchTime(Game::GetDateInMilliseconds() - 1500);
    XTracker::GetTracker()->LogTotalLoadTime();
    // The second call must add nothing, or the size below would be 2.
    XTracker::GetTracker()->LogTotalLoadTime();
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    const XTracker::CountCall& count = XTracker::GetTracker()->GetLoggedCounts()[0];
    EXPECT_EQ(count.counter, "load_time");
    EXPECT_EQ(count.kingdom, "splashscreen");
    EXPECT_EQ(count.phylum, "total");
}

TEST_F(TrackerIdentityTest, TheRecordsKeepTheLastThousandCalls) {
    // The calls are named n0 to n1004. Of these 1005 the last 1000 are kept, so n0 to n4 fall out
    // and n5 becomes the oldest. The JSON calls and the counts are separate lists with the same
    // limit.
    for (int i = 0; i < 1005; ++i) XTracker::GetTracker()->LogCount(("n" + std::to_string(i)).c_str());
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCalls().size(), XTracker::kKeptCalls);
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), XTracker::kKeptCalls);
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts().front().counter, "n5");
    EXPECT_EQ(XTracker::GetTracker()->GetLoggedCounts().back().counter, "n1004");
}

}  // namespace
}  // namespace gametest
