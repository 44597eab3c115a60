// Experiment variants against the loopback experiments service, with the deferrals on scripted
// scheduler time.
#include "ExperimentManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "EventManager.h"
#include "ExperimentJsonDownloader.h"
#include "ExperimentService.h"
#include "FileDownloader.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "PreLoginExperimentVariantEvent.h"
#include "StaticHost.h"
#include "StoreFixture.h"
#include "UserExperimentVariantEvent.h"
#include "Util.h"
#include "WebRequest.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"

namespace gametest {
namespace {

// The server clock is pinned to this value, so expiry checks are exact: kNow + 3600 is still
// valid, kNow itself has expired.
constexpr long long kNow = 2000000000;
// The first send plus its resends. All of them must lose their reply before the transport gives
// up.
constexpr int kNoReplyTries = WebRequest::kMaxResends + 1;

using Experiments = ExperimentManager;

// Counts the two reply events separately, so a test can tell a reply before login from one after
// it.
struct EventCounter {
    void OnPreLogin(PreLoginExperimentVariantEvent*) { ++preLogin; }
    void OnUser(UserExperimentVariantEvent*) { ++user; }
    int preLogin = 0;
    int user = 0;
};

// Percent-decoding of a query value; empty when it holds anything but unreserved bytes and escapes.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (c == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // For "%7B" the two digits give 0x7B, an opening brace. The index moves on by two here
            // and by one in the loop header, past the whole escape.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // One bad byte voids the whole result, so a payload sent with a raw quote, a plus sign
            // or a cut-off escape cannot compare equal to the expected text.
            return "";
        }
    }
    return out;
}

// Runs the process-wide manager against a loopback server with fixed ids and a fixed clock. The
// manager, its links, the settings and the bus outlive a test, so SetUp and TearDown both put them
// into a known state.
class ExperimentManagerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        GameSettings::Init();
        Util::Init();
        server = std::make_unique<gameserver::GameServer>();
        server->RecordRequests();
        gameserver::AddExperimentCalls(*server, service);
        gameserver::AddStaticCalls(*server, host);
        ASSERT_GT(server->Start(), 0);
        // Read only after Start, since the address has to be that of the running server.
        trackingUrl = std::make_unique<ScopedEnv>("CC_TRACKING_URL",
                                                  (server->BaseURL() + gameserver::kExperimentsPath).c_str());
        trackingScheme = std::make_unique<ScopedEnv>("CC_TRACKING_SCHEME", "http");
        clock = std::make_unique<ScopedServerClock>([] { return kNow; });
        // The manager is a singleton; without this, variants and spent deferrals of an earlier
        // test would show up in this one.
        manager()->Reset();
        Experiments::GetLinks().clientId = [] { return std::string("2"); };
        Experiments::GetLinks().snId = [] { return std::string("31"); };
        // The player id that payloads carry while the mobile user id is 0.
        GameSettings::SetXID(777);
        EventManager::GetInstance()->RegisterForEvent(&events, &EventCounter::OnPreLogin);
        EventManager::GetInstance()->RegisterForEvent(&events, &EventCounter::OnUser);
    }

    void TearDown() override {
        // Requests still under way are finished first, while the server, the links and the event
        // counter they may need still exist.
        EXPECT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        // The counter is a member of the fixture and the bus is not, so a record left here would
        // point to a destroyed object.
        EventManager::GetInstance()->UnRegisterForEvent(&events, &EventCounter::OnPreLogin);
        EventManager::GetInstance()->UnRegisterForEvent(&events, &EventCounter::OnUser);
        manager()->Reset();
        // Drops the lambdas set in SetUp by going back to default-constructed links.
        Experiments::GetLinks() = Experiments::Links();
        GameSettings::SetIsLoggedIn(false);
        server->Stop();
        clock.reset();
        trackingScheme.reset();
        trackingUrl.reset();
        StoreTest::TearDown();
    }

    static Experiments* manager() { return Experiments::getInstance(); }

    // The default expiry lies one hour after the pinned clock, so the token counts as valid.
    // Setting it sends nothing: a request needs a call or a timer that comes due.
    void GiveToken(const std::string& token = "anon-token", long long expiry = kNow + 3600) {
        GameSettings::SetAnonToken(token);
        GameSettings::SetAnonTokenExpiry(static_cast<unsigned long long>(expiry));
    }

    // Moves the scheduler's timers on by the given seconds at once, so waits of several seconds
    // cost no real time.
    static void Tick(float seconds) { cocos2d::Director::getInstance()->getScheduler()->update(seconds); }

    // A deferral is the manager's own request method scheduled as a timer callback. That is why
    // the method takes a float, and why direct calls in the tests pass 0.
    static bool Deferred() {
        return cocos2d::Director::getInstance()->getScheduler()->isScheduled(
            CC_SCHEDULE_SELECTOR(ExperimentManager::RPOXExperimentCall), manager());
    }

    // Runs frames until the request has its answer.
    static bool AwaitReply() {
        // The condition also holds when nothing was sent, so a true result does not prove that a
        // reply came. Tests check the request count or the loaded flag as well.
        return cctest::pumpUntil([] { return !manager()->IsRequestOutstanding(); });
    }

    // The experiment requests the service received, with their query as sent.
    std::vector<std::string> Requests() {
        std::vector<std::string> targets;
        const std::string path = std::string("/") + gameserver::kExperimentsPath;
        for (const auto& call : server->GetReceived()) {
            // Matches only at the start of the target, which leaves out calls to the static host
            // on the same server. Resends are recorded one by one and count separately.
            if (call.target.rfind(path, 0) == 0) targets.push_back(call.target);
        }
        return targets;
    }

    int Value(Experiments::GameExperiments index) const { return manager()->getExperimentValue(index); }

    // Both are handed to the server by SetUp. Declared before it, they are destroyed after it.
    gameserver::ExperimentService service;
    gameserver::StaticHost host;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<ScopedEnv> trackingUrl;
    std::unique_ptr<ScopedEnv> trackingScheme;
    std::unique_ptr<ScopedServerClock> clock;
    EventCounter events;
};

// Follows one variant through its three states: -1 before any call, 0 once a call has reset the
// table, then the value from the reply. The second half repeats this with the player logged in.
TEST_F(ExperimentManagerTest, VariantsReadMinusOneThenZeroThenTheReply) {
    for (int index = 0; index < Experiments::EXPERIMENT_COUNT; ++index) {
        EXPECT_EQ(Value(static_cast<Experiments::GameExperiments>(index)), -1) << index;
    }
    service.SetVariant("kd_turn_tile_order", "2");
    // The text is put into the reply as JSON, so this variant arrives as a string and must still
    // read as 3.
    service.SetVariant("kd_login_options", "\"3\"");
    GiveToken();
    manager()->RPOXExperimentCall(0);
    for (int index = 0; index < Experiments::EXPERIMENT_COUNT; ++index) {
        EXPECT_EQ(Value(static_cast<Experiments::GameExperiments>(index)), 0) << index;
    }
    // An unknown name reads -1 even after the reset, so 0 always means an experiment that is
    // known.
    EXPECT_EQ(manager()->getExperimentValue("no_such_experiment"), -1);
    EXPECT_FALSE(manager()->IsExperimentsLoaded());

    ASSERT_TRUE(AwaitReply());
    EXPECT_EQ(Value(Experiments::KD_TURN_TILE_ORDER), 2);
    EXPECT_EQ(Value(Experiments::KD_LOGIN_OPTIONS), 3);
    EXPECT_EQ(manager()->getExperimentValue("kd_login_options"), 3);
    EXPECT_EQ(Value(Experiments::KD_BOMB_PRICE), 0);
    // The count is one past the last index and reads like an unknown experiment.
    EXPECT_EQ(Value(Experiments::EXPERIMENT_COUNT), -1);
    EXPECT_TRUE(manager()->IsExperimentsLoaded());
    EXPECT_EQ(events.preLogin, 1);
    EXPECT_EQ(events.user, 0);

    // After login the variants are asked for again; until the reply they read 0.
    GameSettings::SetIsLoggedIn(true);
    service.SetVariant("kd_turn_tile_order", "3");
    manager()->RPOXExperimentCall(0);
    // The reset drops the 2 from the first reply at once; old variants do not stay visible while
    // the new request runs.
    EXPECT_EQ(Value(Experiments::KD_TURN_TILE_ORDER), 0);
    ASSERT_TRUE(AwaitReply());
    EXPECT_EQ(Value(Experiments::KD_TURN_TILE_ORDER), 3);
    EXPECT_EQ(events.preLogin, 1);
    // The login state picks the event: the first reply raised the pre-login one, this reply the
    // user one.
    EXPECT_EQ(events.user, 1);
    EXPECT_EQ(Requests().size(), 2u);
}

// One identity and the exact payload it must produce. A userId of 0 stands for a player without a
// game-server login; accepted tells whether the service answers with variants.
struct PayloadCase {
    const char* name;
    unsigned long long userId;
    const char* token;
    const char* clientId;
    const char* payload;
    bool accepted;
};

class ExperimentPayloadTest : public ExperimentManagerTest,
                              public ::testing::WithParamInterface<PayloadCase> {};

// Cuts the fixed prefix and suffix off the recorded target, decodes what is left and compares it
// with the expected text, so member order and spacing count too.
TEST_P(ExperimentPayloadTest, IsSentByteExactInTheQuery) {
    const PayloadCase& c = GetParam();
    GameSettings::SetMobileUserID(c.userId);
    Experiments::GetLinks().clientId = [&c] { return std::string(c.clientId); };
    // The service is given the same token the client sends, so a refused row is refused for its
    // ids and not for its token.
    service.SetToken(c.token);
    service.SetVariant("w2e_free_category", "1");
    GiveToken(c.token);
    manager()->RPOXExperimentCall(0);
    ASSERT_TRUE(AwaitReply());

    const std::vector<std::string> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string prefix = std::string("/") + gameserver::kExperimentsPath + "?payload=";
    const std::string suffix = "&version=1.2";
    const std::string& target = requests[0];
    ASSERT_EQ(target.rfind(prefix, 0), 0u) << target;
    // Keeps the unsigned subtractions below from wrapping around, and demands a payload that is
    // not empty.
    ASSERT_GT(target.size(), prefix.size() + suffix.size());
    ASSERT_EQ(target.substr(target.size() - suffix.size()), suffix) << target;
    const std::string escaped = target.substr(prefix.size(), target.size() - prefix.size() - suffix.size());
    EXPECT_EQ(Unescape(escaped), c.payload);
    EXPECT_EQ(manager()->GetRequestPayload(), c.payload);
    EXPECT_EQ(manager()->IsExperimentsLoaded(), c.accepted);
    // A refused request leaves the 0 of the reset, not the -1 from before the call.
    EXPECT_EQ(Value(Experiments::W2E_FREE_CATEGORY), c.accepted ? 1 : 0);
}

// The names in the order the payload must list them, which is alphabetical. The comparison is byte
// by byte, so a new experiment has to be added here at its sorted place.
#define CC_EXPERIMENT_NAMES                                                                                \
    "[\"common_time_daily_ln\",\"ios_notif_prompt\",\"kd_bomb_price\",\"kd_brief_turn_pn\","               \
    "\"kd_event_surfacing_draw\",\"kd_event_surfacing_guess\",\"kd_load_time_optimization\","              \
    "\"kd_login_options\",\"kd_skip_transitions_on_tap\",\"kd_streak_reward\",\"kd_turn_off_ads_master\"," \
    "\"kd_turn_off_ads_milestone\",\"kd_turn_off_ads_text\",\"kd_turn_tile_order\",\"kd_viral_games\","    \
    "\"kd_viral_optout\",\"native_share_incentive\",\"share_after_drawing\",\"w2e_free_category\"]"
// Joins string literals, so the caller decides whether an id appears as a bare number or with
// quotes. It stops right after the token member's colon; each row adds the token as JSON and the
// closing brace.
#define CC_EXPERIMENT_CALL(clientId, xid)                                                                   \
    "{\"calls\":[{\"method\":\"Experiment.logAndGetMultiWithVariantName\",\"args\":{\"clientId\":" clientId \
    ",\"snId\":31,\"experiments\":" CC_EXPERIMENT_NAMES ",\"xid\":" xid "}}],\"token\":"

// Payloads are compared after percent-decoding, so the rows show JSON escaping only. A newline
// byte in a token, for example, must come out as a backslash followed by the letter n.
INSTANTIATE_TEST_SUITE_P(
    Requests, ExperimentPayloadTest,
    ::testing::Values(
        // Before the game-server login the analytics id stands in for the player.
        PayloadCase{"AnalyticsIdBeforeLogin", 0, "anon-token", "2",
                    CC_EXPERIMENT_CALL("2", "777") "\"anon-token\"}", true},
        PayloadCase{"PlayerIdAfterLogin", 123456789012ULL, "t", "8",
                    CC_EXPERIMENT_CALL("8", "123456789012") "\"t\"}", true},
        // Quotes, backslashes and control bytes in the token stay inside its string.
        PayloadCase{"TokenIsEscaped", 5, "a\"b\\c\n\"}],\"x\":\"", "2",
                    CC_EXPERIMENT_CALL("2", "5") "\"a\\\"b\\\\c\\n\\\"}],\\\"x\\\":\\\"\"}", true},
        // An id that is no number cannot break out of its member; the service refuses it.
        PayloadCase{"IdThatIsNoNumberGoesAsAString", 5, "t", "2,\"snId\":1",
                    CC_EXPERIMENT_CALL("\"2,\\\"snId\\\":1\"", "5") "\"t\"}", false}),
    [](const auto& info) { return std::string(info.param.name); });

#undef CC_EXPERIMENT_CALL
#undef CC_EXPERIMENT_NAMES

// The json text goes into the reply as it stands; when it is empty, the experiment is left out of
// the reply.
struct VariantCase {
    const char* name;
    const char* json;
    int value;
};

class ExperimentVariantTest : public ExperimentManagerTest,
                              public ::testing::WithParamInterface<VariantCase> {};

TEST_P(ExperimentVariantTest, IsReadFromTheReply) {
    service.SetVariant("kd_streak_reward", GetParam().json);
    // Left out of the reply: keeps the variant of the reset.
    service.SetVariant("kd_viral_games", "");
    GiveToken();
    manager()->RPOXExperimentCall(0);
    ASSERT_TRUE(AwaitReply());
    EXPECT_EQ(Value(Experiments::KD_STREAK_REWARD), GetParam().value);
    EXPECT_EQ(Value(Experiments::KD_VIRAL_GAMES), 0);
    // A variant that cannot be read does not void the reply: it reads 0, the rest is applied and
    // the event is raised once.
    EXPECT_TRUE(manager()->IsExperimentsLoaded());
    EXPECT_EQ(events.preLogin, 1);
}

// Whole numbers are taken as they are and text by its leading digits, capped at 2147483647;
// everything else reads 0. The row 4294967298 is 2 to the 32nd plus 2, so cutting it to 32 bits
// would wrongly give 2.
INSTANTIATE_TEST_SUITE_P(
    Variants, ExperimentVariantTest,
    ::testing::Values(VariantCase{"Number", "2", 2}, VariantCase{"Negative", "-4", -4},
                      VariantCase{"DigitsText", "\"3\"", 3}, VariantCase{"DigitsThenText", "\"12ab\"", 12},
                      VariantCase{"TextWithoutDigits", "\"x\"", 0}, VariantCase{"True", "true", 0},
                      VariantCase{"Null", "null", 0}, VariantCase{"Fraction", "2.5", 0},
                      VariantCase{"Beyond32Bits", "4294967298", 0},
                      VariantCase{"HugeDigitsText", "\"99999999999999999999\"", 2147483647},
                      VariantCase{"Missing", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeferralCase {
    const char* name;
    // The attempt (1: at 3 s, 2: at 6 s) by which the token has become valid; 0 never.
    int validBy;
};

class ExperimentDeferralTest : public ExperimentManagerTest,
                               public ::testing::WithParamInterface<DeferralCase> {};

// Starts without a token, so the first call only sets a timer. Each round then checks both sides
// of the three-second mark: nothing after 2.9 s, an attempt after 0.2 s more.
TEST_P(ExperimentDeferralTest, AttemptsFollowAtThreeAndSixSeconds) {
    manager()->RPOXExperimentCall(0);
    EXPECT_FALSE(manager()->IsRequestOutstanding());
    // The frame in which a timer is set does not count towards it.
    Tick(0);
    for (int attempt = 1; attempt <= Experiments::kMaxDeferrals; ++attempt) {
        ASSERT_TRUE(Deferred()) << attempt;
        // A valid token alone does not start the request. It is given before the wait, and the
        // check at 2.9 s still finds nothing outstanding.
        if (GetParam().validBy == attempt) GiveToken();
        Tick(2.9f);
        EXPECT_FALSE(manager()->IsRequestOutstanding()) << attempt;
        Tick(0.2f);
        // The timer came due without a valid token. The next round must then find a new deferral,
        // or the loop ends with the last one spent.
        if (GetParam().validBy != attempt) continue;
        EXPECT_TRUE(manager()->IsRequestOutstanding()) << attempt;
        EXPECT_FALSE(Deferred());
        ASSERT_TRUE(AwaitReply());
        EXPECT_TRUE(manager()->IsExperimentsLoaded());
        EXPECT_EQ(Requests().size(), 1u);
        return;
    }
    // Both deferrals are spent: nothing more happens in this process, even with a valid token; the login
    // goes on with the default variants.
    EXPECT_FALSE(Deferred());
    EXPECT_EQ(events.preLogin, 1);
    EXPECT_FALSE(manager()->IsExperimentsLoaded());
    GiveToken();
    // Far longer than a deferral, so a timer left over by mistake would come due here and show up
    // as a request.
    Tick(10);
    cctest::pumpFrames(3);
    EXPECT_TRUE(Requests().empty());
    // Spent deferrals end only the timed attempts; a direct call with a valid token still sends.
    manager()->RPOXExperimentCall(0);
    ASSERT_TRUE(AwaitReply());
    EXPECT_EQ(Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tokens, ExperimentDeferralTest,
                         ::testing::Values(DeferralCase{"ValidAtThreeSeconds", 1},
                                           DeferralCase{"ValidAtSixSeconds", 2},
                                           DeferralCase{"NeverValid", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExperimentManagerTest, AnExpiredOrEmptyTokenIsPutOff) {
    GiveToken("", kNow + 3600);
    manager()->RPOXExperimentCall(0);
    EXPECT_EQ(Experiments::SchedulerCount, 1);
    // The expiry equals the pinned clock, which already counts as expired. Each call that is put
    // off uses up one deferral, so the counter goes from 1 to 2.
    GiveToken("anon-token", kNow);
    manager()->RPOXExperimentCall(0);
    EXPECT_EQ(Experiments::SchedulerCount, 2);
    EXPECT_FALSE(manager()->IsRequestOutstanding());
    cctest::pumpFrames(3);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ExperimentManagerTest, TransportThatGivesUpFreesTheRequestAndRetriesLater) {
    // One fault for each try of the first request. They are used up when it gives up, so the later
    // attempt gets its answer.
    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::DropReply}, kNoReplyTries);
    service.SetVariant("kd_viral_optout", "2");
    GiveToken();
    manager()->RPOXExperimentCall(0);
    ASSERT_TRUE(AwaitReply());
    EXPECT_EQ(Requests().size(), static_cast<size_t>(kNoReplyTries));
    EXPECT_FALSE(manager()->IsExperimentsLoaded());
    // No event yet, because another attempt is due. It is raised once a reply arrives or, as the
    // deferral test shows, when no attempts are left.
    EXPECT_EQ(events.preLogin, 0);
    ASSERT_TRUE(Deferred());

    // The reply came at the end of a frame; the timer set then starts with the next one.
    Tick(0);
    Tick(2.9f);
    EXPECT_FALSE(manager()->IsRequestOutstanding());
    Tick(0.2f);
    EXPECT_TRUE(manager()->IsRequestOutstanding());
    ASSERT_TRUE(AwaitReply());
    EXPECT_EQ(Value(Experiments::KD_VIRAL_OPTOUT), 2);
    EXPECT_EQ(events.preLogin, 1);
}

TEST_F(ExperimentManagerTest, AServerErrorChangesNothingAndIsNotRetried) {
    // A single fault: only the first call meets it, and the second one below is answered normally.
    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::ServerError});
    GiveToken();
    manager()->RPOXExperimentCall(0);
    ASSERT_TRUE(AwaitReply());
    EXPECT_FALSE(manager()->IsExperimentsLoaded());
    // Unlike a lost connection, an error reply is an answer, so no timer is set.
    EXPECT_FALSE(Deferred());
    EXPECT_EQ(events.preLogin + events.user, 0);
    // A new call may send again: the request is no longer outstanding.
    manager()->RPOXExperimentCall(0);
    ASSERT_TRUE(AwaitReply());
    EXPECT_TRUE(manager()->IsExperimentsLoaded());
}

TEST_F(ExperimentManagerTest, ACallWhileARequestIsOutstandingOnlyResets) {
    service.SetVariant("share_after_drawing", "2");
    GiveToken();
    manager()->RPOXExperimentCall(0);
    ASSERT_TRUE(AwaitReply());
    manager()->RPOXExperimentCall(0);
    EXPECT_TRUE(manager()->IsRequestOutstanding());
    manager()->RPOXExperimentCall(0);
    // The third call still wipes the 2 from the first reply, although it sends nothing itself.
    EXPECT_EQ(Value(Experiments::SHARE_AFTER_DRAWING), 0);
    ASSERT_TRUE(AwaitReply());
    cctest::pumpFrames(3);
    // Two requests for three calls: the last one found the second still outstanding. The extra
    // frames give an unwanted third request time to arrive.
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Value(Experiments::SHARE_AFTER_DRAWING), 2);
}

TEST_F(ExperimentManagerTest, TheTokenGoesOnlyOverTheConfiguredScheme) {
    // The fixture's setting goes first, so that the one made here puts back the state from before.
    trackingScheme.reset();
    trackingScheme = std::make_unique<ScopedEnv>("CC_TRACKING_SCHEME", nullptr);
    // With the setting gone the scheme falls back to https.
    EXPECT_EQ(Experiments::GetWebApiScheme(), "https");
    GiveToken();
    manager()->RPOXExperimentCall(0);
    // The tracking URL still points to the loopback server, yet the call must neither start a
    // request nor reach it.
    EXPECT_FALSE(manager()->IsRequestOutstanding());
    cctest::pumpFrames(5);
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(manager()->IsExperimentsLoaded());
}

// A value of -1 marks a reply that must be ignored as a whole; 0 or more is the variant expected
// from a reply that is applied.
struct ReplyCase {
    const char* name;
    const char* body;
    int value;
};

class ExperimentReplyTest : public ExperimentManagerTest, public ::testing::WithParamInterface<ReplyCase> {};

// Hands the body straight to the response handler with status 200, so malformed replies can be
// tried without the service.
TEST_P(ExperimentReplyTest, OnlyTheFirstCallsDataObjectCounts) {
    // Does the reset that a real call would do before sending, so an ignored reply leaves 0 and
    // not -1.
    SetupDefaultExperiments();
    std::string text = GetParam().body;
    // Holds the characters without a terminating zero, so the handler has to go by the vector's
    // size.
    std::vector<char> body(text.begin(), text.end());
    manager()->HandleWebResponse(nullptr, "", 200, &body, nullptr);
    const bool applied = GetParam().value >= 0;
    EXPECT_EQ(manager()->IsExperimentsLoaded(), applied);
    EXPECT_EQ(events.preLogin, applied ? 1 : 0);
    EXPECT_EQ(Value(Experiments::KD_BRIEF_TURN_PN), applied ? GetParam().value : 0);
}

// An empty data object still counts as a reply: it sets the loaded flag and raises the event with
// the variant at 0. If data is missing or an array, nothing is applied.
INSTANTIATE_TEST_SUITE_P(
    Replies, ExperimentReplyTest,
    ::testing::Values(
        ReplyCase{
            "FirstCallOnly",
            R"({"calls":[{"data":{"kd_brief_turn_pn":{"variant":2}}},{"data":{"kd_brief_turn_pn":{"variant":5}}}]})",
            2},
        ReplyCase{"OtherMembersIgnored",
                  R"({"x":1,"calls":[{"y":[],"data":{"kd_brief_turn_pn":{"z":0,"variant":"7"}}}]})", 7},
        ReplyCase{"EmptyData", R"({"calls":[{"data":{}}]})", 0}, ReplyCase{"NotJson", "{\"calls\":[", -1},
        ReplyCase{"Empty", "", -1}, ReplyCase{"RootArray", "[]", -1},
        ReplyCase{"NoCalls", R"({"data":{}})", -1}, ReplyCase{"CallsEmpty", R"({"calls":[]})", -1},
        ReplyCase{"CallsObject", R"({"calls":{"data":{}}})", -1},
        ReplyCase{"FirstCallNumber", R"({"calls":[1]})", -1},
        ReplyCase{"DataArray", R"({"calls":[{"data":[]}]})", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExperimentManagerTest, TheExperimentsDocumentIsFetchedButSetsNoVariant) {
    // Set for this test only; the downloads come from the static host on the same server.
    ScopedEnv configUrl("CC_CONFIG_URL", (server->BaseURL() + "static").c_str());
    gameserver::StaticFile document;
    document.body = R"({"experiments":[{"name":"kd_login_options","variant":4}]})";
    document.headers = {{"ETag", "x1"}};
    host.Put("experiments.json", document);
    FileDownloader::Init();
    ExperimentJsonDownloader::DownloadJson();
    // Waits for both lists, since a download that has not started yet is only in the pending one.
    ASSERT_TRUE(cctest::pumpUntil([] {
        return FileDownloader::_PendingDownloaders.empty() && FileDownloader::_ActiveDownloaders.empty();
    }));
    FileDownloader::Shutdown();
    EXPECT_EQ(readWritable("downloads/experiments.json"), document.body);
    EXPECT_TRUE(ExperimentJsonDownloader::ParseExperimentsJson());
    // The document names variant 4 and parses without error, yet the experiment still reads as it
    // did before any call. Variants come only from the service's replies.
    EXPECT_EQ(Value(Experiments::KD_LOGIN_OPTIONS), -1);
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace gametest
