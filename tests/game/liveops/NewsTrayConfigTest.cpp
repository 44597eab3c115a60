// The news tray's settings as the pre-login configuration gives them: values of the wrong kind keep
// their defaults, and a campaign is settled against the server time of the reading.

#include "NewsTrayConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "YondelServer.h"
#include "base/JsonReader.h"

namespace liveopstest {
namespace {

// Feeds JSON text to the one shared NewsTrayConfig and checks the settings it holds afterwards.
// Read parses the text, calls Init and returns the shared object itself, so a reference from an
// earlier Read shows the latest reading. SetUp pins the server clock to this constant, against
// which campaign dates are settled. The configuration and the clock both outlive a test, so
// TearDown resets the two.
constexpr long long kTrayNow = 1700000000;

class NewsTrayConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        YondelServer::SetClock([] { return kTrayNow; });
    }
    void TearDown() override {
        // An empty object is read while the pinned clock is still in place; only then is the clock
        // removed.
        Read("{}");
        YondelServer::SetClock(nullptr);
    }
    static const NewsTrayConfig& Read(const std::string& text) {
        rapidjson::Document document;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a reference.
        EXPECT_TRUE(cocos2d::JsonReader::parse(text, document)) << text;
        NewsTrayConfig::GetInstance()->Init(document);
        return *NewsTrayConfig::GetInstance();
    }
};

struct OddValueCase {
    const char* name;
    const char* value;
};

class NewsTrayOddValueTest : public NewsTrayConfigTest, public ::testing::WithParamInterface<OddValueCase> {};

TEST_P(NewsTrayOddValueTest, AValueOfTheWrongKindKeepsTheDefault) {
    // Inserted into the text without quotes, so null, [1] and the others arrive as their own JSON
    // kinds and not as strings.
    const std::string v = GetParam().value;
    const NewsTrayConfig& config =
        Read("{\"newstab_default_open\":" + v + ",\"newstab_default_data\":{\"newstab_default_image\":" + v +
             ",\"newstab_default_click\":" + v + ",\"newstab_default_autopop_enabled\":" + v +
             ",\"newstab_default_autoclose_time\":" + v +
             "},\"newstab_campaign_data\":{\"newstab_campaign_frequency_count\":" + v +
             ",\"newstab_campaign_enabled\":" + v + ",\"newstab_campaign_start_time\":" + v +
             "},\"newstab_turn_off_ads_data\":{\"newstab_turn_off_ads_frequency_count\":" + v +
             ",\"newstab_turn_off_ads_enabled\":" + v + "}}");
    // None of the five values is a boolean, a string or a whole number that fits 32 bits (two to
    // the fortieth is 1,099,511,627,776), so each is wrong for all the settings checked here at
    // once.
    EXPECT_FALSE(config.isNewsTabDefaultOpen());
    EXPECT_EQ(config.GetDefault().image, "");
    EXPECT_EQ(config.GetNewsTabDefaultClick(), "");
    EXPECT_FALSE(config.CanAutoPopDefaultNewsTray());
    EXPECT_EQ(config.GetDefault().autoCloseMs, 0);
    EXPECT_EQ(config.GetCampaign().frequencyCount, 0);
    EXPECT_FALSE(config.GetCampaign().enabled);
    EXPECT_EQ(config.GetTurnOffAds().frequencyCount, 0);
    EXPECT_FALSE(config.GetTurnOffAds().enabled);
}

INSTANTIATE_TEST_SUITE_P(Values, NewsTrayOddValueTest,
                         ::testing::Values(OddValueCase{"TwoToTheForty", "1099511627776"},
                                           OddValueCase{"Fraction", "1.5"}, OddValueCase{"Array", "[1]"},
                                           OddValueCase{"Null", "null"}, OddValueCase{"Object", "{\"a\":1}"}),
                         [](const ::testing::TestParamInfo<OddValueCase>& info) {
                             return std::string(info.param.name);
                         });

struct CampaignCase {
    const char* name;
    // For both dates 0 stands for no date: the Undated case is on, and Started has no end.
    long long start;
    long long end;
    bool enabled;
};

class NewsTrayCampaignTest : public NewsTrayConfigTest, public ::testing::WithParamInterface<CampaignCase> {};

// The start belongs to the campaign and the end does not: a start equal to the clock is on and one
// second later is off, while an end equal to the clock is off and one second later is on.
TEST_P(NewsTrayCampaignTest, ACampaignIsOnOnlyInsideItsDatesWhenRead) {
    const CampaignCase& c = GetParam();
    const NewsTrayConfig& config = Read(
        "{\"newstab_campaign_data\":{\"newstab_campaign_enabled\":true,\"newstab_campaign_start_time\":" +
        std::to_string(c.start) + ",\"newstab_campaign_end_time\":" + std::to_string(c.end) + "}}");
    EXPECT_EQ(config.GetCampaign().enabled, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Dates, NewsTrayCampaignTest,
                         ::testing::Values(CampaignCase{"Undated", 0, 0, true},
                                           CampaignCase{"Started", kTrayNow, 0, true},
                                           CampaignCase{"NotYetStarted", kTrayNow + 1, 0, false},
                                           CampaignCase{"Running", kTrayNow - 10, kTrayNow + 1, true},
                                           CampaignCase{"Ended", 0, kTrayNow, false}),
                         [](const ::testing::TestParamInfo<CampaignCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NewsTrayConfigTest, ACampaignStartingAfterTheReadingStaysOffUntilReadAgain) {
    const std::string text =
        "{\"newstab_campaign_data\":{\"newstab_campaign_enabled\":true,"
        "\"newstab_campaign_start_time\":" +
        std::to_string(kTrayNow + 60) + "}}";
    EXPECT_FALSE(Read(text).GetCampaign().enabled);
    // The clock is now 60 seconds past the start, yet the stored answer stays off, because the
    // getter does not compare dates again.
    YondelServer::SetClock([] { return kTrayNow + 120; });
    EXPECT_FALSE(NewsTrayConfig::GetInstance()->GetCampaign().enabled);
    // The same text read a second time is settled against the new clock and comes out on.
    EXPECT_TRUE(Read(text).GetCampaign().enabled);
}

}  // namespace
}  // namespace liveopstest
