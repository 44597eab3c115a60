/*
 * Runs the configuration download and parsing code against a local test server, then checks the
 * process-wide settings the documents end up in. One group of tests starts a whole download
 * through ConfigManager and pumps frames until an observable end state, such as a login, a waiting
 * retry or a failure. The other group hands small JSON objects straight to
 * KDDictionary::ParseConfigJson and reads the result synchronously. Both write to static or
 * singleton state, so the fixture puts it back to defaults around each test, and cases that build
 * on earlier values do so only within one test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <limits>

#include "BlitzquizManager.h"
#include "Catalogue.h"
#include "ConfigDocuments.h"
#include "CurrencyConfig.h"
#include "DownloadFixture.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "GameConstants.h"
#include "KDEventsManager.h"
#include "PreLoginJsonLoadedEvent.h"
#include "StreakChallengeConfig.h"
#include "VirusGameManager.h"
#include "WebRequest.h"
#include "WordListBuilder.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"

namespace gametest {
namespace {

using gameserver::Fault;
using gameserver::FaultKind;

// The random-match retry limit of a fresh process.
constexpr int kDefaultMaxRetries = 2;

// Builds on the download fixture, whose server, request log, login count and error list the tests
// read. What this class adds is the resetting of the global settings that a parsed document
// changes.
class ConfigManagerTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        // The settings are globals of the process, so they are cleared here as well as in
        // TearDown: a test from another suite may have left values behind.
        GameConstants::ResetToDefaults();
        StreakChallengeConfig::_Config.clear();
        CurrencyConfig::Reset();
        BlitzquizManager::GetInstance()->ResetForTests();
        // The hook captures this fixture object, which lives for one test only, so it has to be
        // installed anew for each test. It counts calls instead of looking at the version section.
        ConfigManager::GetLinks().parseVersion = [this](const rapidjson::Value&) { ++versions; };
        ResetRandomMatchSettings();
    }
    void TearDown() override {
        // The post-login document reloads the inventory: its request ends before the server stops, or
        // it would wait on a stopped server into later tests.
        EXPECT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        // The resets come after the wait above, since a reply that arrived later could write its
        // values into settings already cleared.
        BlitzquizManager::GetInstance()->ResetForTests();
        CurrencyConfig::Reset();
        GameConstants::ResetToDefaults();
        StreakChallengeConfig::_Config.clear();
        KDEventsManager::Reset();
        ResetRandomMatchSettings();
        DownloadTest::TearDown();
    }

    // The game records' random-match settings as a fresh process has them.
    static void ResetRandomMatchSettings() {
        GameDataManager* games = GameDataManager::GetInstance();
        games->SetRandomType(GameDataManager::RandomWaiting);
        games->SetMaxRetryCount(kDefaultMaxRetries);
        rapidjson::Document none;
        none.SetObject();
        games->SetRandomRetryIntervals(none);
        games->SetRandomTimeoutIntervals(none);
    }

    // Applies a "kvt_randparam" object.
    static void apply(const char* json) {
        // The parse check is a fatal assertion, which needs a void function and leaves only this
        // helper: on malformed JSON the config is not applied, but the calling test goes on.
        rapidjson::Document document;
        document.Parse(json);
        ASSERT_FALSE(document.HasParseError()) << json;
        KDDictionary::ParseConfigJson(document);
    }

    // Number of times the version hook ran in the current test.
    int versions = 0;
};

TEST_F(ConfigManagerTest, ThePreLoginDocumentIsAppliedThenTheListsFetchedThenTheLoginStarts) {
    GameConstants::SetVirality(true);
    // Tracking starts switched on so that finding it off at the end proves that the document
    // changed it.
    GameConstants::SetPerfTracking(true);
    int loadedEvents = 0;
    struct Listener {
        int* count;
        void on(PreLoginJsonLoadedEvent*) { ++*count; }
    } listener{&loadedEvents};
    EventManager::GetInstance()->RegisterForEvent(&listener, &Listener::on);
    DictionaryManager::GetInstance()->Init();
    // The server's own clock sets the event's end: two weeks after the document was asked for.
    const long long askedFrom = static_cast<long long>(std::time(nullptr));
    ConfigManager::GetInstance()->DownloadPreLoginJson();
    // The login is the last step of the sequence, so once it is counted the document has been
    // applied and the word list fetched, and the checks below need no further waiting.
    ASSERT_TRUE(cctest::pumpUntil([this] { return logins == 1; }));
    const long long askedUntil = static_cast<long long>(std::time(nullptr));
    EventManager::GetInstance()->UnRegisterForEvent(&listener, &Listener::on);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(versions, 1);
    EXPECT_EQ(received("pre_login_paid.json.gz"), 1);
    EXPECT_TRUE(DictionaryManager::IsUsableWordList(downloads() + "special_wordlist_en_us.db"));

    // The served "virus_module" turns the heartbeat and random games on; no "perf_tracker_module"
    // switches tracking off.
    EXPECT_TRUE(GameConstants::GetVirality());
    EXPECT_TRUE(VirusGameManager::GetInstance()->IsViralGameEnabled());
    EXPECT_FALSE(GameConstants::GetPerfTracking());
    EXPECT_EQ(GameConstants::GetMaxNumGamesLimit(), 60u);
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 150);
    EXPECT_EQ(GameConstants::GetMinGussesForQuestEnable_V2(), 0);
    EXPECT_EQ(GameConstants::GetMinDrawingsForQuestEnable_V2(), 0);
    // The server reads its clock at some moment between the two samples, so the end is checked
    // against a range. Two weeks are 14 * 86400 = 1209600 seconds; an exact comparison would fail
    // whenever a second ticked over during the download.
    EXPECT_GE(GameConstants::GetQuestEndTime(), askedFrom + 14 * 86400);
    EXPECT_LE(GameConstants::GetQuestEndTime(), askedUntil + 14 * 86400);
    EXPECT_TRUE(GameConstants::IsQuestEnabledOnOS("ios"));
    EXPECT_EQ(GameConstants::GetLoginOptionsClientIds(), "drawguess-local");
    EXPECT_EQ(GameSettings::GetNewWordThreshold(), 12u);
    EXPECT_EQ(KDDictionary::_WinPhrases.size(), 2u);
    // The served random-match settings reach the game records' manager, whose quick match starts a
    // no-wait match by them.
    GameDataManager* games = GameDataManager::GetInstance();
    EXPECT_EQ(games->GetRandomType(), GameDataManager::RandomNoWait);
    EXPECT_EQ(GameDataManager::GetMaxRetryCount(), 3) << "3.7 truncated";
    using Intervals = std::map<std::string, unsigned long long>;
    EXPECT_EQ(games->GetRandomRetryIntervals(), (Intervals{{"default", 5}, {"en_us", 4}}));
    EXPECT_EQ(games->GetRandomTimeoutIntervals(), (Intervals{{"default", 30}}));
    // The count is asserted first because the map's operator[] on the next line would insert an
    // empty entry for a missing variant.
    ASSERT_EQ(StreakChallengeConfig::_Config.count(1), 1u);
    EXPECT_EQ(StreakChallengeConfig::_Config[1].milestones, (std::vector<uint32_t>{3, 7, 14}))
        << "the later element of a variant wins";
}

TEST_F(ConfigManagerTest, ThePostLoginDocumentFeedsItsSections) {
    ConfigManager::GetInstance()->DownloadPostLoginJson();
    // The server offers no weekly challenge: the timed mode is switched off.
    ASSERT_TRUE(cctest::pumpUntil([] { return !BlitzquizManager::GetInstance()->IsModeEnabled(); }));
    // The server's catalogue: its three coin packs reach the coin shop.
    EXPECT_EQ(CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey).size(), 3u);
    // A successful post-login download does not fall back to the pre-login document.
    EXPECT_EQ(received("pre_login"), 0);
}

TEST_F(ConfigManagerTest, AFailedPostLoginDownloadFetchesThePreLoginDocumentAfterAWait) {
    // The single fault hits the first request, the post-login one, so the pre-login fetch that
    // follows is answered normally.
    server->GetFaults().Add(Fault{FaultKind::ServerError});
    ConfigManager::GetInstance()->DownloadPostLoginJson();
    ASSERT_TRUE(
        cctest::pumpUntil([] { return ConfigManager::GetInstance()->GetRetrySchedule().IsWaiting(); }));
    // Thirty frames pass inside the waiting period without a request, which shows that the
    // fallback is delayed and not sent at once. The counts at the end show that the post-login
    // document itself is not asked for again.
    cctest::pumpFrames(30);
    EXPECT_EQ(received("pre_login"), 0);
    ASSERT_TRUE(cctest::pumpUntil([this] { return logins == 1; }));
    EXPECT_EQ(received("pre_login_paid.json.gz"), 1);
    EXPECT_EQ(received("post_login"), 1);
}

TEST_F(ConfigManagerTest, ACorruptDocumentKeepsTheUnpackedOneAndRetriesUpToTheLimit) {
    {
        // The inner scope closes the stream, so the text is on disk before the download starts.
        std::ofstream good(downloads() + "pre_login.json");
        good << R"({"kvt_randparam": {"max_games_limit": 33}})";
    }
    // One first attempt plus kMaxRetries repeats are all cut short, so no attempt can succeed and
    // the manager has to give up.
    truncateNextFetches(1 + RetrySchedule::kMaxRetries);
    ConfigManager::GetInstance()->DownloadPreLoginJson();
    ASSERT_TRUE(cctest::pumpUntil([] { return ConfigManager::GetInstance()->HasFailed(); }));
    EXPECT_EQ(received("pre_login_paid.json.gz"), 1 + RetrySchedule::kMaxRetries);
    EXPECT_EQ(errors, (std::vector<std::string>{"errors.default.message"}));
    EXPECT_EQ(logins, 0);
    // The unpacked file must still hold the seeded text byte for byte, so a failed attempt may not
    // overwrite or empty it.
    std::ifstream kept(downloads() + "pre_login.json");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, R"({"kvt_randparam": {"max_games_limit": 33}})");
}

TEST_F(ConfigManagerTest, TheInkSizeResizesTheRecorderOfTheGameboard) {
    auto* registry = Model::sharedModel();
    // Starts from an empty registry so that the gameboard added below is the one the parser finds.
    registry->clearInstanceMap();
    auto* gameboard = static_cast<GameboardModel*>(GameboardModel::create());
    registry->add(Model::GAMEBOARD, gameboard);
    ASSERT_NE(gameboard->getDrawingRecorder(), nullptr);
    apply(R"({"inkMaxSize": 90})");
    // The setting is in units of 1024, so 90 gives a capacity of 92160.
    EXPECT_EQ(gameboard->getDrawingRecorder()->getCapacity(), 90.0f * 1024);
    registry->clearInstanceMap();
    apply(R"({"inkMaxSize": 80})");
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 80) << "without a gameboard only the constant changes";
}

TEST_F(ConfigManagerTest, LaterKeysWinAndWrongTypesAreIgnored) {
    const unsigned limit = GameConstants::GetMaxNumGamesLimit();
    // The negative limit is dropped on its own: the events section of the same object still takes
    // effect. With no end_time present, next_event_start supplies the quest's end.
    apply(R"({"max_games_limit": -5, "events": {"next_event_start": 100}})");
    EXPECT_EQ(GameConstants::GetMaxNumGamesLimit(), limit);
    EXPECT_EQ(GameConstants::GetQuestEndTime(), 100);
    // Where both spellings are present, end_time (200) beats next_event_start (100) and guesses_2
    // (9) beats guesses (3).
    apply(R"({"events": {"next_event_start": 100, "end_time": 200, "guesses": 3, "guesses_2": 9}})");
    EXPECT_EQ(GameConstants::GetQuestEndTime(), 200);
    EXPECT_EQ(GameConstants::GetMinGussesForQuestEnable(), 9);
    // Each value has the wrong JSON type. Only the game limit is compared afterwards; the other
    // keys just have to be passed over without upsetting the parser.
    apply(R"({"max_games_limit": "70", "turns_between_ratings": true, "events": 4, "random_match": [1]})");
    EXPECT_EQ(GameConstants::GetMaxNumGamesLimit(), limit);
}

TEST_F(ConfigManagerTest, VirusAndPerformanceSwitches) {
    GameConstants::SetVirality(true);
    GameConstants::SetPerfTracking(true);
    // The two modules treat absence differently: a missing perf_tracker_module switches tracking
    // off, while a missing virus_module leaves the heartbeat as it was.
    apply(R"({})");
    EXPECT_TRUE(GameConstants::GetVirality()) << "omitting the module changes nothing";
    EXPECT_FALSE(GameConstants::GetPerfTracking());
    apply(
        R"({"perf_tracker_module": {"enabled": true}, "virus_module": {"hb_enabled": true, "pulseRateInSeconds": 9}})");
    EXPECT_TRUE(GameConstants::GetPerfTracking());
    EXPECT_TRUE(GameConstants::GetVirality());
    EXPECT_EQ(GameConstants::GetPulseRate(), 9);
    apply(R"({"virus_module": {"game_enabled": true}})");
    EXPECT_TRUE(VirusGameManager::GetInstance()->IsViralGameEnabled());
    // An empty virus_module, unlike a missing one, switches both the heartbeat and the random
    // games off. The number 1 does not count as a true boolean, so tracking is not switched on.
    apply(R"({"virus_module": {}, "perf_tracker_module": {"enabled": 1}})");
    EXPECT_FALSE(GameConstants::GetVirality());
    EXPECT_FALSE(VirusGameManager::GetInstance()->IsViralGameEnabled());
    EXPECT_FALSE(GameConstants::GetPerfTracking());
}

TEST_F(ConfigManagerTest, StreakChallengeElementsSkipWhatIsNotOfTheirKind) {
    // Only the first element yields an entry: 7 is not an object and the last one has no variant.
    // Inside the first, true is dropped from the milestones and 3 from the rewards, leaving {5, 9}
    // and {"50C"}.
    apply(
        R"({"streak_challenge": [{"variant": 2, "milestones": [5, true, 9], "rewards": ["50C", 3]}, 7, {"milestones": [1]}]})");
    // Checked before the lookup below, which would itself add variant 2 if it were missing.
    ASSERT_EQ(StreakChallengeConfig::_Config.size(), 1u);
    const SCConfigData& data = StreakChallengeConfig::_Config[2];
    EXPECT_EQ(data.milestones, (std::vector<uint32_t>{5, 9}));
    EXPECT_EQ(data.rewards, (std::vector<std::string>{"50C"}));
    EXPECT_TRUE(data.durations.empty());
}

TEST_F(ConfigManagerTest, WinPhrasesAppendAndAreDrawnFromTheWholeList) {
    EXPECT_EQ(KDDictionary::GetRandomWinPhrase(), "");
    apply(R"({"drawtexts": ["a", 5, "b"]})");
    std::map<std::string, int> seen;
    for (int i = 0; i < 200; ++i) ++seen[KDDictionary::GetRandomWinPhrase()];
    EXPECT_EQ(seen.size(), 2u);
    // With two phrases drawn evenly, 200 draws give about 100 each with a standard deviation near
    // 7, so a bound of 50 practically never fails by chance yet still catches a phrase that is
    // hardly drawn.
    EXPECT_GT(seen["a"], 50);
    EXPECT_GT(seen["b"], 50);
    // Parsing again appends without removing duplicates: "a" and "b" plus a second "a" make three.
    apply(R"({"drawtexts": ["a"]})");
    EXPECT_EQ(KDDictionary::_WinPhrases.size(), 3u);
}

TEST_F(ConfigManagerTest, TheServedDocumentsAreObjectsWithEverySection) {
    const std::string postLogin =
        gameserver::PostLoginDocument(gameserver::Catalogue::DefaultProducts(), "getmore");
    // Both documents must parse to a JSON object; the named sections are then checked for the
    // pre-login one.
    for (const std::string* document : {&gameserver::PreLoginDocument(), &postLogin}) {
        rapidjson::Document parsed;
        parsed.Parse(document->c_str());
        ASSERT_FALSE(parsed.HasParseError());
        ASSERT_TRUE(parsed.IsObject());
    }
    rapidjson::Document pre;
    pre.Parse(gameserver::PreLoginDocument().c_str());
    for (const char* section : {"version", "notifications", "kvt_randparam", "experiments", "events"}) {
        EXPECT_TRUE(pre[section].IsObject()) << section;
    }
    EXPECT_EQ(KDDictionary::GetWordListForCurrentLanguage(), "wordlist_en_us");
}

// One row of the range test: two JSON objects as text, each with the value expected after parsing.
// The name becomes the suffix of the generated test's name.
struct OutOfRangeCase {
    const char* name;
    const char* randomMatch;
    int retries;
    const char* virusModule;
    float percentage;
};

// Inherits the fixture's SetUp, so every row starts from kDefaultMaxRetries, the value expected
// when a count is ignored.
class ConfigNumberRangeTest : public ConfigManagerTest,
                              public ::testing::WithParamInterface<OutOfRangeCase> {};

// A count held at its type's lower limit is negative, which the records' manager ignores.
TEST_P(ConfigNumberRangeTest, NumbersBeyondTheirTypeAreHeldAtItsLimits) {
    const std::string document = "{\"random_match\": " + std::string(GetParam().randomMatch) +
                                 ", \"virus_module\": " + GetParam().virusModule + "}";
    apply(document.c_str());
    EXPECT_EQ(GameDataManager::GetMaxRetryCount(), GetParam().retries);
    // Exact float comparison works here because 12.5, 0.25 and the float limits are all
    // represented exactly.
    EXPECT_EQ(GameConstants::GetViralGamesCountPercentageInAg(), GetParam().percentage);
}

// For a 32-bit int, 1e30 and 3000000000 both exceed 2147483647 and are held there; the second is a
// plain integer that would still fit an unsigned 32-bit value. The count -1e30 is held at the
// lowest int, which is negative and ignored, so the default 2 remains, while 7.9 loses its
// fraction and gives 7. The lowest float is written as minus max(), since min() is the smallest
// positive normal value.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ConfigNumberRangeTest,
    ::testing::Values(
        OutOfRangeCase{"Huge", R"({"maxRetryCount": 1e30})", std::numeric_limits<int>::max(),
                       R"({"viral_games_count_percentage_in_ag": 1e300})", std::numeric_limits<float>::max()},
        OutOfRangeCase{"HugeNegative", R"({"maxRetryCount": -1e30})", kDefaultMaxRetries,
                       R"({"viral_games_count_percentage_in_ag": -1e300})",
                       -std::numeric_limits<float>::max()},
        OutOfRangeCase{"BeyondInt", R"({"maxRetryCount": 3000000000})", std::numeric_limits<int>::max(),
                       R"({"viral_games_count_percentage_in_ag": 12.5})", 12.5f},
        OutOfRangeCase{"InRangeIsTruncated", R"({"maxRetryCount": 7.9})", 7,
                       R"({"viral_games_count_percentage_in_ag": 0.25})", 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
