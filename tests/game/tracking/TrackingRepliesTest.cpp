// Replies the client cannot trust, requests the service must refuse, and what each batch carries.
#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <rapidjson/document.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameSettings.h"
#include "TrackingFixture.h"
#include "base/JsonReader.h"
#include "engine/network/NetworkTestSupport.h"
#include "tracking/TrackingApps.h"

namespace gametest {
namespace {

// A tracking service that answers every GET with the text the test gives.
class HostileReplyTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        GameSettings::Init();
        server = std::make_unique<gameserver::GameServer>();
        // The handler reads the status and reply members at each request, so a test has to set
        // them before the client sends the request they are meant for.
        server->AddCall(gameserver::kExperimentsPath, gameserver::Method::Get, gameserver::Form::Open,
                        gameserver::ReplyKind::Json, [this](gameserver::Call& call) {
                            // Registration and token requests arrive on the same path; only the
                            // method named in the payload tells them apart.
                            const bool token =
                                call.Param("payload").find("Auth.issueToken") != std::string::npos;
                            return gameserver::Reply{
                                status, "application/json", token ? tokenReply : registrationReply, {}};
                        });
        ASSERT_GT(server->Start(), 0);
        url = std::make_unique<ScopedEnv>("CC_TRACKING_URL",
                                          (server->BaseURL() + gameserver::kExperimentsPath).c_str());
        scheme = std::make_unique<ScopedEnv>("CC_TRACKING_SCHEME", "http");
    }
    void TearDown() override {
        // The client is the handler of its request and the server has to answer it, so the request
        // ends first, then the client is released, and the server stops last.
        cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); });
        if (web != nullptr) web->release();
        server->Stop();
        StoreTest::TearDown();
    }
    // Runs frames until the first reply has been read.
    void RunFirstExchange() {
        // Making the client already sends the registration, which is why no Execute is needed
        // before waiting for the reply.
        web = new XTRackWebInterface(writable.path() + "tracking.db3");
        ASSERT_TRUE(cctest::pumpUntil([this] { return !web->IsRequestInFlight(); }));
    }

    // A well-formed registration by default, so a test that is about the token need only change
    // tokenReply. The status applies to both kinds of reply.
    std::string registrationReply = "{\"calls\":[{\"data\":{\"xid\":20000000005,\"userId\":\"u1\"}}]}";
    std::string tokenReply = "{}";
    int status = 200;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<ScopedEnv> url;
    std::unique_ptr<ScopedEnv> scheme;
    XTRackWebInterface* web = nullptr;
};

// The name becomes the last part of the test's name, so it may hold only letters, digits and
// underscores.
struct HostileCase {
    const char* name;
    std::string reply;
};

class HostileRegistrationTest : public HostileReplyTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileRegistrationTest, IsAFailedReplyThatChangesNoSetting) {
    registrationReply = GetParam().reply;
    RunFirstExchange();
    // 0 and the empty text are what the settings hold before any registration, so a reply that is
    // wrong in one field must not leave the other one behind.
    EXPECT_EQ(GameSettings::GetXID(), 0u);
    EXPECT_EQ(GameSettings::GetAnonUserID(), "");
    EXPECT_FALSE(web->IsPlayerIdKnown());
    // It goes again after the wait, with the same password.
    const std::string password = GameSettings::GetAnonUserPassword();
    // Execute returns 0 when it sends nothing. Here the wait after the failed reply is still
    // running, and one scripted second is enough to end it.
    EXPECT_EQ(web->Execute(), 0);
    web->Advance(1.0f);
    EXPECT_NE(web->Execute(), 0);
    EXPECT_EQ(GameSettings::GetAnonUserPassword(), password);
}

// Deep(2) gives {"calls":[[]]}. The brackets balance, so the text is valid JSON and only its depth
// is hostile: a parser that recurses per level could run out of stack.
std::string Deep(int depth) {
    return "{\"calls\":" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}";
}

// The cases cover a wrong type, numbers out of range, a text that is too long, extreme nesting and
// broken syntax. 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can hold.
// In UserIdOf128 the xid itself is good, yet the test expects it to be dropped along with the user
// id.
INSTANTIATE_TEST_SUITE_P(
    Replies, HostileRegistrationTest,
    ::testing::Values(
        HostileCase{"XidAsText", "{\"calls\":[{\"data\":{\"xid\":\"20000000005\",\"userId\":\"u1\"}}]}"},
        HostileCase{"NegativeXid", "{\"calls\":[{\"data\":{\"xid\":-1,\"userId\":\"u1\"}}]}"},
        HostileCase{"XidPast64Bits",
                    "{\"calls\":[{\"data\":{\"xid\":18446744073709551616,\"userId\":\"u1\"}}]}"},
        HostileCase{"XidAsHugeFloat", "{\"calls\":[{\"data\":{\"xid\":1e300,\"userId\":\"u1\"}}]}"},
        HostileCase{"UserIdOf128", "{\"calls\":[{\"data\":{\"xid\":20000000005,\"userId\":\"" +
                                       std::string(128, 'u') + "\"}}]}"},
        HostileCase{"CallsTenThousandDeep", Deep(10000)},
        HostileCase{"Truncated", "{\"calls\":[{\"data\":{\"xid\":2"}, HostileCase{"NotJson", "<html>"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(HostileReplyTest, ARefusedRegistrationDrawsANewPassword) {
    status = 403;
    // A source that always returns 1 makes the password ten ones, so the test can tell which
    // source a password was drawn from. It has to be set before the client is made, since
    // registering draws the first password.
    XTRackWebInterface::SetRandomSource([] { return 1u; });
    RunFirstExchange();
    EXPECT_EQ(GameSettings::GetAnonUserPassword(), "1111111111");
    // The source is switched after the refusal has been read. A password of twos therefore shows
    // that the new one is drawn for the second attempt, where an ordinary failed reply would have
    // kept the old one.
    XTRackWebInterface::SetRandomSource([] { return 2u; });
    web->Advance(1.0f);
    EXPECT_NE(web->Execute(), 0);
    EXPECT_EQ(GameSettings::GetAnonUserPassword(), "2222222222");
    ASSERT_TRUE(cctest::pumpUntil([this] { return !web->IsRequestInFlight(); }));
    // TearDown of this fixture does not clear the static source, so the test does it here.
    XTRackWebInterface::SetRandomSource(nullptr);
    EXPECT_EQ(GameSettings::GetXID(), 0u);
}

TEST_F(HostileReplyTest, ATokenTooLongForItsSettingIsNotKeptAndHasNoExpiry) {
    // Starts from an expiry other than 0, so that the 0 expected below can only come from the
    // client clearing it when it turns the token down.
    GameSettings::SetAnonTokenExpiry(5);
    tokenReply =
        "{\"calls\":[{\"data\":{\"token\":\"" + std::string(256, 'a') + "\",\"expires\":2000086400}}]}";
    web = new XTRackWebInterface(writable.path() + "tracking.db3");
    // Both conditions are needed: a non-zero XID shows that the registration was read, and nothing
    // in flight shows that the token reply after it was read as well.
    ASSERT_TRUE(
        cctest::pumpUntil([this] { return GameSettings::GetXID() != 0 && !web->IsRequestInFlight(); }));
    EXPECT_EQ(GameSettings::GetAnonToken(), "");
    EXPECT_EQ(GameSettings::GetAnonTokenExpiry(), 0u);
    EXPECT_FALSE(web->IsTokenValid());
}

// What the service does with a batch it is sent.
class BatchInputTest : public TrackingTest {
protected:
    // Posts a batch of the calls' JSON with the given credentials; the reply's status.
    int Post(const std::string& calls, const TrackingApps::App& app = TrackingApps::kEditionA,
             const std::string& requestId = "r1") {
        // The credentials travel inside the payload, in the place where an anonymous player's
        // request carries its token text. The calls are pasted in unchecked, so a test can send
        // batches the game's own client would not build.
        const std::string payload = "{\"calls\":[" + calls + "],\"token\":{\"appId\":\"" + app.id +
                                    "\",\"snId\":\"31\",\"secret\":\"" + app.secret + "\"}}";
        // Goes straight to the server with a plain HTTP client, so no queue, retry or scripted
        // time comes into it.
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Post(
            ("/" + std::string(gameserver::kExperimentsPath) + "?request_id=" + requestId).c_str(),
            "payload=" + httplib::detail::encode_query_param(payload) + "&version=1.2",
            "application/x-www-form-urlencoded");
        // -1 means that no reply came at all, which cannot be mistaken for an HTTP status.
        return reply ? reply->status : -1;
    }
    static std::string CountJson(const std::string& args) {
        return "{\"method\":\"Track.logCount\",\"args\":{" + args + "}}";
    }
};

// The calls are the JSON that goes between the brackets of the payload's calls array, without the
// brackets.
struct RefusedBatch {
    const char* name;
    std::string calls;
    int status;
};

class RefusedBatchTest : public BatchInputTest, public ::testing::WithParamInterface<RefusedBatch> {};

// The service takes a batch whole or not at all, so the table must be empty even when some of the
// calls were good.
TEST_P(RefusedBatchTest, IsRefusedWithNothingStored) {
    EXPECT_EQ(Post(GetParam().calls), GetParam().status);
    EXPECT_TRUE(Stored().empty());
}

// The comma goes before each call but the first, so ManyCalls(2) gives two objects with one comma
// between them and none at the end.
std::string ManyCalls(int n) {
    std::string calls;
    for (int i = 0; i < n; ++i)
        calls += (i ? "," : "") + std::string("{\"method\":\"Track.logCount\",\"args\":{}}");
    return calls;
}

// The keys are numbered to keep them distinct: ManyArgs(2) gives "k0":"v","k1":"v". With equal
// keys a count of arguments could come out as one.
std::string ManyArgs(int n) {
    std::string args;
    for (int i = 0; i < n; ++i) args += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    return "{\"method\":\"Track.logCount\",\"args\":{" + args + "}}";
}

// 501 calls, 65 arguments and a text of 1025 bytes are refused for their size alone, being well
// formed otherwise. The others break the shape of a count or name a method that is not taken in a
// batch. The last case puts a good call first, so storing calls while still checking the batch
// would show up as a row.
INSTANTIATE_TEST_SUITE_P(
    Batches, RefusedBatchTest,
    ::testing::Values(
        RefusedBatch{"TenThousandCalls", ManyCalls(10000), 400},
        RefusedBatch{"FiveHundredOneCalls", ManyCalls(501), 400},
        RefusedBatch{"OtherMethod", "{\"method\":\"Auth.registerDevice\",\"args\":{}}", 400},
        RefusedBatch{"NestedArgs", "{\"method\":\"Track.logCount\",\"args\":{\"a\":{\"b\":\"c\"}}}", 400},
        RefusedBatch{"ArrayArg", "{\"method\":\"Track.logCount\",\"args\":{\"a\":[1]}}", 400},
        RefusedBatch{"SixtyFiveArgs", ManyArgs(65), 400},
        RefusedBatch{"TextOverAKibibyte",
                     "{\"method\":\"Track.logCount\",\"args\":{\"a\":\"" + std::string(1025, 'x') + "\"}}",
                     400},
        RefusedBatch{"GoodCallBesideABadOne",
                     "{\"method\":\"Track.logCount\",\"args\":{}},{\"method\":\"Track.logFoo\",\"args\":{}}",
                     400}),
    [](const ::testing::TestParamInfo<RefusedBatch>& info) { return std::string(info.param.name); });

TEST_F(BatchInputTest, AWrongSecretIsRefusedAndEachEditionIsTaken) {
    // Both halves exist, but they belong to different editions, so the service has to check them
    // as a pair and not each by itself.
    const TrackingApps::App wrong{TrackingApps::kEditionA.id, TrackingApps::kEditionB.secret};
    EXPECT_EQ(Post(CountJson("\"counter\":\"x\""), wrong, "w"), 403);
    EXPECT_TRUE(Stored().empty());
    // Each accepted batch gets an id of its own, e0, e1 and so on. The three rows expected at the
    // end are one for each edition, with none from the refused batch.
    int id = 0;
    for (const TrackingApps::App& app : TrackingApps::kAll)
        EXPECT_EQ(Post(CountJson("\"counter\":\"x\""), app, "e" + std::to_string(id++)), 200);
    EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(BatchInputTest, APlayerKeepsItsLastHundredThousandCounts) {
    // The xid argument decides whose row a count is. Player q has a single row that is older than
    // nearly all of p's, so trimming by age over the whole table would lose it.
    ASSERT_EQ(Post(CountJson("\"xid\":\"p\",\"counter\":\"first\"") + "," +
                   CountJson("\"xid\":\"q\",\"counter\":\"other\"")),
              200);
    // The rest of the player's rows in one statement, so that the test costs little beside the trim.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((serverFolder.path() + "server.db3").c_str(), &db), SQLITE_OK);
    // The server has the same file open, so this second connection waits up to 5 seconds for a
    // lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // Adds old1 up to old(K-1), where K is kKeptPerPlayer; with the row named first, player p then
    // has exactly K rows. The values are cast to blobs because SQLite never treats a text as equal
    // to a blob, so a player stored as text would not match the same id stored as a blob.
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(gameserver::TrackingService::kKeptPerPlayer - 1) +
        ") INSERT INTO tracking_calls(player, method, args) SELECT CAST('p' AS BLOB), "
        "CAST('Track.logCount' AS BLOB), CAST('{\"counter\":\"old' || i || '\"}' AS BLOB) FROM n";
    EXPECT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // Two more counts bring p to K + 2 rows, so the service has to drop p's two oldest. The batch
    // has its own request id, different from the r1 of the first.
    ASSERT_EQ(Post(CountJson("\"xid\":\"p\",\"counter\":\"new0\"") + "," +
                       CountJson("\"xid\":\"p\",\"counter\":\"new1\""),
                   TrackingApps::kEditionA, "r2"),
              200);
    std::vector<std::string> ofP;
    std::vector<std::string> ofQ;
    for (const StoredCall& call : Stored()) {
        // 11 is the length of the searched text, so start is the first character of the value.
        // Every row in this test has a counter, so the search always finds one.
        const size_t start = call.args.find("\"counter\":\"") + 11;
        const std::string counter = call.args.substr(start, call.args.find('"', start) - start);
        (call.player == "p" ? ofP : ofQ).push_back(counter);
    }
    ASSERT_EQ(ofP.size(), static_cast<size_t>(gameserver::TrackingService::kKeptPerPlayer));
    // The two rows dropped are first and old1, which leaves old2 as the oldest and new1 as the
    // newest.
    EXPECT_EQ(ofP.front(), "old2");
    EXPECT_EQ(ofP.back(), "new1");
    EXPECT_EQ(ofQ, std::vector<std::string>{"other"});
}

TEST_F(BatchInputTest, ExperimentsAreAnsweredOnlyForAnIssuedUnexpiredToken) {
    // Lets the real client register and fetch a token, so that the settings hold one this service
    // has issued.
    StartGame();
    ASSERT_TRUE(Settle());
    // Sends the same experiments request each time with only the token changed, so a different
    // status can only come from the token or the clock.
    auto ask = [this](const std::string& token) {
        const std::string payload =
            "{\"calls\":[{\"method\":\"Experiment.logAndGetMultiWithVariantName\",\"args\":{\"clientId\":2,"
            "\"snId\":31,\"xid\":20000000001,\"experiments\":[\"kd_viral_games\"]}}],\"token\":\"" +
            token + "\"}";
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(("/" + std::string(gameserver::kExperimentsPath) + "?payload=" +
                                       httplib::detail::encode_query_param(payload) + "&version=1.2")
                                          .c_str());
        return reply ? reply->status : -1;
    };
    EXPECT_EQ(ask(GameSettings::GetAnonToken()), 200);
    // Has the form of a token but was not issued by the service.
    EXPECT_EQ(ask("0123456789abcdef0123456789abcdef"), 403);
    // The token was issued at kNow by a service made with 86400, so this is the first second at
    // which it no longer holds: the moment of expiry itself already counts as expired.
    serverNow = kNow + 86400;
    EXPECT_EQ(ask(GameSettings::GetAnonToken()), 403);
}

TEST_F(BatchInputTest, TextsWithQuotesBackslashesAndControlBytesAreStoredAsGiven) {
    // Has the characters JSON must escape: quotes, a backslash and control bytes, among them two
    // with no short escape of their own.
    const std::string hostile = std::string("say \"hi\" \\ \x01\x1f\n\t end");
    StartGame();
    XCall call("Track.logCount", true);
    call.AddArg("counter", hostile);
    web->AddCall(call);
    ASSERT_TRUE(Settle());
    const std::vector<StoredCall> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // The stored text is parsed and not compared as it stands, since JSON allows more than one way
    // to escape the same character. What must survive is the value.
    rapidjson::Document args;
    ASSERT_TRUE(cocos2d::JsonReader::parse(stored[0].args, args));
    ASSERT_TRUE(args.IsObject() && args.HasMember("counter") && args["counter"].IsString());
    EXPECT_EQ(std::string(args["counter"].GetString(), args["counter"].GetStringLength()), hostile);
}

// The tail is the exact text expected at the end of each call's arguments. A mobileUserId of 0
// means that the setting is left alone.
struct SendTimeCase {
    const char* name;
    unsigned long long mobileUserId;
    bool emailUser;
    std::string tail;
};

class SendTimeArgsTest : public TrackingTest, public ::testing::WithParamInterface<SendTimeCase> {};

TEST_P(SendTimeArgsTest, EachCallEndsWithThePlayersIds) {
    // The id is set before the client is made, so the calls can carry it without a registration.
    GameSettings::SetXID(123);
    if (GetParam().mobileUserId != 0) GameSettings::SetMobileUserID(GetParam().mobileUserId);
    if (GetParam().emailUser) {
        GameSettings::SetEmailLogin("a@example.test");
        GameSettings::SetIsLoggedIn(true);
    }
    StartGame();
    XCall associate("Track.logAssociate", true);
    associate.AddArg("user_uid", "42");
    // The call brings an overrideSnid of its own. The client still adds its own after it, so the
    // key appears twice in the expected text, the call's value first.
    associate.AddArg("overrideSnid", "9");
    web->AddCall(Count("a"));
    web->AddCall(associate);
    ASSERT_TRUE(Settle());
    const std::vector<std::string> batches = BatchBodies();
    // Both calls are queued before the first frame, so they leave together in one batch, in the
    // order they were added.
    ASSERT_EQ(batches.size(), 1u);
    const std::string batch = PayloadOf(batches[0]);
    const std::string first =
        "{\"method\":\"Track.logCount\",\"args\":{\"counter\":\"a\"," + GetParam().tail + "}}";
    const std::string second =
        "{\"method\":\"Track.logAssociate\",\"args\":{\"user_uid\":\"42\",\"overrideSnid\":\"9\"," +
        GetParam().tail + "}}";
    // Only the part before the end of the calls array is compared, since the token object after it
    // does not matter here. That is why the expected text has no closing bracket.
    EXPECT_EQ(batch.substr(0, batch.find("],\"token\"")), "{\"calls\":[" + first + "," + second);
    EXPECT_EQ(Stored().size(), 2u);
    GameSettings::SetIsLoggedIn(false);
}

// Without a mobile user the SNUid falls back to the xid, 123, with network id 24. The logged-in
// email user is sent as 42 with 31, and the two primary arguments are added as well.
INSTANTIATE_TEST_SUITE_P(
    Players, SendTimeArgsTest,
    ::testing::Values(
        SendTimeCase{"NoMobileUser", 0, false,
                     "\"xid\":\"123\",\"overrideSnid\":\"24\",\"SNUid\":\"123\",\"logWithSNUid\":\"true\""},
        SendTimeCase{"EmailUser42", 42, true,
                     "\"xid\":\"123\",\"overrideSnid\":\"31\",\"SNUid\":\"42\",\"primarySn\":\"31\","
                     "\"primaryXid\":\"42\",\"logWithSNUid\":\"true\""}),
    [](const ::testing::TestParamInfo<SendTimeCase>& info) { return std::string(info.param.name); });

// Where the arguments added at send time go among a call's own: after its texts, before its bare
// values.
struct SendTimePlaceCase {
    const char* name;
    // When true the client adds the current player's xid; when false the call names a player
    // itself and no second xid may be added.
    bool addPlayerId;
    std::vector<std::pair<std::string, std::string>> texts;
    // Values written into the JSON without quotes, such as numbers and booleans.
    std::vector<std::pair<std::string, std::string>> bare;
    std::string args;
};

class SendTimePlaceTest : public TrackingTest, public ::testing::WithParamInterface<SendTimePlaceCase> {};

TEST_P(SendTimePlaceTest, TheArgumentsAddedAtSendTimeFollowTheTexts) {
    GameSettings::SetXID(123);
    StartGame();
    XCall call("Track.logVisit", GetParam().addPlayerId);
    for (const auto& [key, value] : GetParam().texts) call.AddArg(key, value);
    for (const auto& [key, value] : GetParam().bare) call.AddArgNonStr(key, value);
    web->AddCall(call);
    ASSERT_TRUE(Settle());
    const std::vector<std::string> batches = BatchBodies();
    ASSERT_EQ(batches.size(), 1u);
    const std::string batch = PayloadOf(batches[0]);
    // Compares the whole argument text, so a missing or doubled comma fails as surely as a wrong
    // order does.
    EXPECT_EQ(batch.substr(0, batch.find("],\"token\"")),
              "{\"calls\":[{\"method\":\"Track.logVisit\",\"args\":{" + GetParam().args + "}}");
    EXPECT_EQ(Stored().size(), 1u);
}

// Leaves out the xid, because in the OtherPlayersId case that comes from the call's own texts and
// is 77, while the SNUid here stays 123.
const char kSendTimeTail[] = "\"overrideSnid\":\"24\",\"SNUid\":\"123\",\"logWithSNUid\":\"true\"";

// The cases with no texts check that no comma leads the object, and those with bare values that
// one comes before them. In TextsAndBareValues isActive comes out ahead of value although it was
// added later, so bare values do not keep the order of adding. TextEndingInABrace has a text that
// is itself an opening brace: it must still be followed by a comma and not be taken for the start
// of an empty object.
INSTANTIATE_TEST_SUITE_P(
    Calls, SendTimePlaceTest,
    ::testing::Values(
        SendTimePlaceCase{"NoArguments", true, {}, {}, "\"xid\":\"123\"," + std::string(kSendTimeTail)},
        SendTimePlaceCase{"TextsOnly",
                          true,
                          {{"clientId", "2"}},
                          {},
                          "\"clientId\":\"2\",\"xid\":\"123\"," + std::string(kSendTimeTail)},
        SendTimePlaceCase{"BareValueOnly",
                          true,
                          {},
                          {{"isActive", "true"}},
                          "\"xid\":\"123\"," + std::string(kSendTimeTail) + ",\"isActive\":true"},
        SendTimePlaceCase{"TextsAndBareValues",
                          true,
                          {{"clientId", "2"}, {"family", "DE"}},
                          {{"value", "-5"}, {"isActive", "true"}},
                          "\"clientId\":\"2\",\"family\":\"DE\",\"xid\":\"123\"," +
                              std::string(kSendTimeTail) + ",\"isActive\":true,\"value\":-5"},
        SendTimePlaceCase{"OtherPlayersId",
                          false,
                          {{"xid", "77"}},
                          {{"isActive", "false"}},
                          "\"xid\":\"77\"," + std::string(kSendTimeTail) + ",\"isActive\":false"},
        SendTimePlaceCase{"TextEndingInABrace",
                          true,
                          {{"clientId", "{"}},
                          {},
                          "\"clientId\":\"{\",\"xid\":\"123\"," + std::string(kSendTimeTail)}),
    [](const ::testing::TestParamInfo<SendTimePlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
