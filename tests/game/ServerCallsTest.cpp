// The client's server calls against the real loopback game server.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "GameSettings.h"
#include "Helpers/util/MD5.h"
#include "LazyRequest.h"
#include "RequestRecorder.h"
#include "ServerBlob.h"
#include "ServerBlobOps.h"
#include "StoreFixture.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpResponse.h"
#include "support/PatientClient.h"

namespace {

using gameserver::Fault;
using gameserver::FaultKind;
using gametest::RequestRecorder;

// Far from the local clock's 1700000000, so a test can tell which clock a time came from, and
// still small enough for the 32-bit GetInt that reads it from a reply.
constexpr long long kServerNow = 2000000000;
// A static, so that the clock's lambda can read it without a capture; SetUp sets it again for each
// test.
long long sLocalNow = 0;

// The hash worked out apart from the client's URL code, to check the signatures that code makes.
std::string md5(const std::string& text) {
    MD5 digest;
    digest.update(text.data(), static_cast<uint32_t>(text.size()));
    digest.finalize();
    return digest.hex_digest();
}

// Each test gets its own server on the loopback address, a client pointed at it and one logged-in
// account. Calls are answered while the test pumps frames, so the pattern is: start a call with a
// recorder, Await it, then read what the recorder saw and what the server received.
class ServerCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameserver::Options options;
        options.clock = [] { return kServerNow; };
        server = std::make_unique<gameserver::GameServer>(options);
        server->RecordRequests();
        ASSERT_GT(server->Start(), 0);
        // Held in members, not locals, so the addresses outlast SetUp and stay in force for the
        // whole test.
        mainUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", server->BaseURL().c_str());
        dataUrl =
            std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", server->BaseURL().c_str());
        sLocalNow = 1700000000;
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        // Stands in for the login screen: it only counts, so a test can see that a new login was
        // asked for.
        YondelServer::GetLinks().relogin = [this] { ++relogins; };
        // Leaves the lazy queue empty and paused, so no test inherits another's requests.
        LazyRequest::Reset();
        userId = LogIn("player@example.test");
        // Forgets the login's own request, so tests can count and index requests from zero.
        server->ClearReceived();
    }

    void TearDown() override {
        // Open calls are finished while the server still runs and the links are still set;
        // stopping first would leave them to fail or retry into the next test.
        ASSERT_TRUE(cctest::pumpUntil(
            [] { return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0; }));
        LazyRequest::Reset();
        GameSettings::SetSessionID("");
        // The relogin link holds this fixture's address, which is gone once the test ends.
        YondelServer::GetLinks() = YondelServer::Links();
        server->Stop();
    }

    // Makes an account through the login URL form and takes its session, as the account screens do.
    unsigned long long LogIn(const std::string& email) {
        // The address is escaped here because the format arguments go into the URL as given; a raw
        // "@" would stay raw.
        const std::string url = YondelServer::MakeSecureSignedLoginURL(
            YondelServer::Main, "mobile_controller/create_email_login",
            "email_address=%s&locale=%s&app_version=%d", GameSettings::Escape(email).c_str(), "en_us", 100);
        httplib::Client client("127.0.0.1", Port());
        cctest::makePatient(client);
        // The client below already has the host and port, so only the path and query are passed
        // on.
        const std::string target = url.substr(url.find("/mobile_controller"));
        const auto reply = cctest::retried([&] { return client.Get(target.c_str()); });
        EXPECT_TRUE(reply && reply->status == 200);
        rapidjson::Document document;
        document.Parse(reply ? reply->body.c_str() : "{}");
        EXPECT_TRUE(document.IsObject() && document.HasMember("session_id")) << (reply ? reply->body : "");
        // The checks above do not stop the function, and ASSERT cannot be used where a value is
        // returned, so this return keeps the code from reading members that are not there.
        if (!document.IsObject() || !document.HasMember("session_id")) return 0;
        // Replaces the session of the whole client, so a test that logs in a second time must copy
        // the first session before.
        GameSettings::SetSessionID(document["session_id"].GetString());
        return document["user_id"].GetUint64();
    }

    int Port() const {
        const std::string base = server->BaseURL();
        return std::stoi(base.substr(base.rfind(':') + 1));
    }

    ServerBlob* NewBlob(const char* name, const std::string& data = "") {
        // The name goes through "%s", so a percent sign in it is not taken for a format. A blob
        // made this way starts at revision 1, not 0. The tests hand it over to the call and delete
        // it only where the recorder was told to keep it.
        auto* blob = new ServerBlob(userId, "%s", name);
        blob->SetData(data);
        return blob;
    }

    bool Await(const RequestRecorder& recorder, int calls = 1) {
        // Returns at the first moment enough callbacks are in, so it cannot notice one too many;
        // tests that need exactly one pump some frames more and look again.
        return cctest::pumpUntil([&] { return recorder.seen.calls >= calls; });
    }

    // Creates a blob and returns the revision the server gave it.
    long long Create(const char* name, const std::string& data) {
        // Lives on the stack and is called back later, so the wait must come before the return.
        RequestRecorder recorder;
        YondelServer::CreateBlob(NewBlob(name, data), &recorder, nullptr);
        EXPECT_TRUE(Await(recorder));
        EXPECT_EQ(recorder.seen.result, 1);
        return recorder.seen.revision;
    }

    gametest::Seen Read(const char* name) {
        RequestRecorder recorder;
        YondelServer::ReadBlob(NewBlob(name), &recorder, nullptr);
        EXPECT_TRUE(Await(recorder));
        // A copy, which stays valid after the recorder is gone.
        return recorder.seen;
    }

    gametest::ScopedServerClock clock{[] { return sLocalNow; }};
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<gametest::ScopedEnv> mainUrl;
    std::unique_ptr<gametest::ScopedEnv> dataUrl;
    unsigned long long userId = 0;
    int relogins = 0;
};

TEST_F(ServerCallsTest, TheServerReceivesTheExactPlainSignedAndLoginURLs) {
    // The hash covers the app name, the device and the secret, joined in this order with nothing
    // between them.
    const std::string signature = md5(std::string("vellorymobile") + "iPhone9,1" + "Tq7RvLm2XcZe9KsPw3Hd");
    // Taken now, because the second LogIn below puts a new session in its place.
    const std::string session = GameSettings::GetSessionID();
    const std::string user = std::to_string(userId);
    RequestRecorder time;
    YondelServer::GetServerTime(&time, nullptr);
    ASSERT_TRUE(Await(time));
    EXPECT_EQ(time.seen.result, 1);
    RequestRecorder read;
    YondelServer::CompareAndReadBlob(NewBlob("user"), &read, nullptr);
    ASSERT_TRUE(Await(read));
    LogIn("second@example.test");
    const auto received = server->GetReceived();
    ASSERT_EQ(received.size(), 3u);
    // Signed with app and device but no session; the comma in the device name travels as %2C.
    EXPECT_EQ(received[0].target,
              "/mobile_controller/server_time?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
                  signature + "&sku=paid&v=1&");
    // A blob call carries the session in place of a signature. The revision of 1 is the one
    // NewBlob starts with.
    EXPECT_EQ(received[1].target, "/mobile_controller/blob/car?app_name=vellorymobile&sku=paid&v=1&key=" +
                                      user + "%3Auser&bucket=&session_id=" + session + "&revision=1");
    // The login's own fields follow the common ones in the order of the format string, with "@"
    // sent once as %40.
    EXPECT_EQ(
        received[2].target,
        "/mobile_controller/create_email_login?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
            signature +
            "&sku=paid&o_n=ios&o_v=&p_m=iphone5&d_l=en-us&v=1&email_address=second%40example.test&locale=en_"
            "us"
            "&app_version=100");
}

TEST_F(ServerCallsTest, AStoredDrawingComesBackFromTheDrawingsHost) {
    gametest::ScopedEnv drawings("CC_DRAWINGS_URL",
                                 (server->BaseURL() + gameserver::kDrawingsBasePath).c_str());
    // The length is given because the second byte is zero and would end a plain C string; the test
    // thus shows that binary data comes through whole.
    const std::string track("\x10\x00\x7f\x21", 4);
    Create("drawing_abc123xyz_1", track);
    // Drops the request that stored the drawing, so the replay's is the only one left to count.
    server->ClearReceived();
    const std::string key = std::to_string(userId) + ":drawing_abc123xyz_1";
    RequestRecorder replay;
    YondelServer::ReadChallengeDrawingBlob(new ServerBlob(key.c_str(), ""), key.c_str(), &replay, nullptr);
    ASSERT_TRUE(Await(replay));
    EXPECT_EQ(replay.seen.result, 1);
    EXPECT_EQ(replay.seen.blobData, track);
    ASSERT_EQ(server->GetReceived().size(), 1u);
    // The folder is the start of the reversed "abc123xyz", and no query or session is added.
    EXPECT_EQ(server->GetReceived()[0].target,
              "/drawings/zyx32/" + std::to_string(userId) + "%3Adrawing_abc123xyz_1");
}

TEST_F(ServerCallsTest, CompareAndStoreNeedsTheStoredRevision) {
    const long long created = Create("gamelist", "v1");
    ASSERT_EQ(created, 1);
    RequestRecorder stale;
    ServerBlob* outdated = NewBlob("gamelist", "lost update");
    // NewBlob would start at 1, which is the stored revision here and would be accepted; 0 makes
    // the copy outdated.
    outdated->SetRevision(0);
    YondelServer::CompareAndStoreBlob(outdated, &stale, nullptr);
    ASSERT_TRUE(Await(stale));
    EXPECT_EQ(stale.seen.result, 3);
    EXPECT_EQ(stale.seen.errorCode, 16);
    // Reads back to show that the refused store changed nothing.
    EXPECT_EQ(Read("gamelist").blobData, "v1");

    RequestRecorder current;
    ServerBlob* fresh = NewBlob("gamelist", "v2");
    fresh->SetRevision(created);
    YondelServer::CompareAndStoreBlob(fresh, &current, nullptr);
    ASSERT_TRUE(Await(current));
    EXPECT_EQ(current.seen.result, 1);
    // An accepted store raises the revision by one, from 1 to 2.
    EXPECT_EQ(current.seen.revision, 2);
    const gametest::Seen after = Read("gamelist");
    EXPECT_EQ(after.blobData, "v2");
    EXPECT_EQ(after.blobRevision, 2);
}

TEST_F(ServerCallsTest, CompareAndReadOfAnUnchangedBlobLeavesItUntouched) {
    const long long revision = Create("user", "server copy");
    RequestRecorder same;
    // The recorder then keeps the blob instead of letting it go with the call, and the test has to
    // delete it.
    same.keepBlob = true;
    ServerBlob* held = NewBlob("user", "local copy");
    held->SetRevision(revision);
    YondelServer::CompareAndReadBlob(held, &same, nullptr);
    ASSERT_TRUE(Await(same));
    EXPECT_EQ(same.seen.result, 3);
    // The same code as for a refused store, but here it is the good case: the revisions are equal,
    // so the held copy is current and no data is sent.
    EXPECT_EQ(same.seen.errorCode, 16);
    EXPECT_STREQ(YondelServer::ErrorCodeToString(static_cast<YondelServer::ErrorCode>(same.seen.errorCode)),
                 "revision_match");
    ASSERT_NE(same.kept, nullptr);
    // The local text differs from the server's on purpose; had the reply overwritten the blob, it
    // would show here.
    EXPECT_EQ(std::string(same.kept->GetData().begin(), same.kept->GetData().end()), "local copy");
    EXPECT_EQ(same.kept->GetRevision(), revision);
    delete same.kept;

    RequestRecorder changed;
    ServerBlob* older = NewBlob("user");
    // Any revision other than the stored one brings the full data, and the blob takes over the
    // server's revision.
    older->SetRevision(0);
    YondelServer::CompareAndReadBlob(older, &changed, nullptr);
    ASSERT_TRUE(Await(changed));
    EXPECT_EQ(changed.seen.result, 1);
    EXPECT_EQ(changed.seen.blobData, "server copy");
    EXPECT_EQ(changed.seen.blobRevision, revision);
}

TEST_F(ServerCallsTest, BlobCallsKeepTheirRevisionRules) {
    // 13 is the answer for a blob that does not exist, 14 below for creating one that does.
    EXPECT_EQ(Read("nothing").errorCode, 13);
    Create("commandqueue", "a\n");
    RequestRecorder again;
    YondelServer::CreateBlob(NewBlob("commandqueue", "b"), &again, nullptr);
    ASSERT_TRUE(Await(again));
    EXPECT_EQ(again.seen.errorCode, 14);
    RequestRecorder append;
    YondelServer::AppendBlob(NewBlob("commandqueue", "b\n"), &append, nullptr);
    ASSERT_TRUE(Await(append));
    // Create gives revision 1, and each later change adds one: append makes 2, store makes 3.
    EXPECT_EQ(append.seen.revision, 2);
    RequestRecorder store;
    // The blob still says revision 1 while the server is at 2, and the store goes through: unlike
    // CompareAndStoreBlob, it does not compare.
    YondelServer::StoreBlob(NewBlob("commandqueue", "c\n"), &store, nullptr);
    ASSERT_TRUE(Await(store));
    EXPECT_EQ(store.seen.revision, 3);
    EXPECT_EQ(Read("commandqueue").blobData, "c\n");
    RequestRecorder destroy;
    ServerBlob* doomed = NewBlob("commandqueue");
    // Set to the revision the store above has just reached.
    doomed->SetRevision(3);
    YondelServer::DestroyBlob(doomed, &destroy, nullptr);
    ASSERT_TRUE(Await(destroy));
    EXPECT_EQ(destroy.seen.result, 1);
    EXPECT_EQ(Read("commandqueue").errorCode, 13);
}

TEST_F(ServerCallsTest, OnlyCreationSendsThePermission) {
    ServerBlob* shared = NewBlob("game_1", "{}");
    shared->SetPermissions("everyone");
    RequestRecorder create;
    YondelServer::CreateBlob(shared, &create, nullptr);
    ASSERT_TRUE(Await(create));
    RequestRecorder plain;
    YondelServer::CreateBlob(NewBlob("game_2", "{}"), &plain, nullptr);
    ASSERT_TRUE(Await(plain));
    ServerBlob* update = NewBlob("game_1", "{}");
    // Set here as well, to show that an update leaves it out of the URL even when the blob has
    // one.
    update->SetPermissions("everyone");
    RequestRecorder cas;
    YondelServer::CompareAndStoreBlob(update, &cas, nullptr);
    ASSERT_TRUE(Await(cas));
    const auto received = server->GetReceived();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_NE(received[0].target.find("&permission=everyone&bucket=&"), std::string::npos);
    // With no permission set the parameter is missing altogether, not sent empty.
    EXPECT_EQ(received[1].target.find("permission"), std::string::npos);
    EXPECT_EQ(received[2].target.find("permission"), std::string::npos);
    EXPECT_EQ(received[0].body, "{}");
}

TEST_F(ServerCallsTest, KeysAndBucketsCannotChangeTheURL) {
    // The name and the bucket hold the characters that divide a URL. Unescaped, "&" would start a
    // new parameter and "#" would cut off the rest.
    auto* hostile = new ServerBlob(userId, "%s", "a&bucket=virus&key=1:x#y z");
    hostile->SetBucket("v&session_id=stolen");
    hostile->SetData(std::string("kept"));
    RequestRecorder create;
    YondelServer::CreateBlob(hostile, &create, nullptr);
    ASSERT_TRUE(Await(create));
    EXPECT_EQ(create.seen.result, 1);
    // A second blob with the same key and bucket; finding the data again shows that both calls
    // name the same place.
    auto* again = new ServerBlob(userId, "%s", "a&bucket=virus&key=1:x#y z");
    again->SetBucket("v&session_id=stolen");
    RequestRecorder read;
    YondelServer::ReadBlob(again, &read, nullptr);
    ASSERT_TRUE(Await(read));
    EXPECT_EQ(read.seen.blobData, "kept");
    EXPECT_NE(server->GetReceived()[0].target.find(
                  "a%26bucket%3Dvirus%26key%3D1%3Ax%23y%20z&bucket=v%26session_id%3Dstolen&"),
              std::string::npos);
}

TEST_F(ServerCallsTest, ThreeLostRepliesThenAnAnswerGiveOneCallback) {
    Create("user", "data");
    server->ClearReceived();
    // Each lost reply makes the client send again: three are dropped and the fourth request is
    // answered.
    server->GetFaults().Add({FaultKind::DropReply}, 3);
    RequestRecorder read;
    YondelServer::ReadBlob(NewBlob("user"), &read, nullptr);
    ASSERT_TRUE(Await(read));
    // Gives a late second callback the time to show itself.
    cctest::pumpFrames(20);
    EXPECT_EQ(read.seen.calls, 1);
    EXPECT_EQ(read.seen.result, 1);
    EXPECT_EQ(read.seen.blobData, "data");
    EXPECT_EQ(server->GetReceived().size(), 4u);
}

TEST_F(ServerCallsTest, SixLostRepliesEndTheCallWithOneFailure) {
    // Six is where the client gives up: one first try and five more, then a single callback with
    // result 5, the result for no usable reply at all.
    server->GetFaults().Add({FaultKind::DropReply}, 6);
    RequestRecorder read;
    YondelServer::ReadBlob(NewBlob("user"), &read, nullptr);
    ASSERT_TRUE(Await(read));
    cctest::pumpFrames(20);
    EXPECT_EQ(read.seen.calls, 1);
    EXPECT_EQ(read.seen.result, 5);
    EXPECT_EQ(server->GetReceived().size(), 6u);
    EXPECT_FALSE(WebRequest::anyPendingRequests());
}

TEST_F(ServerCallsTest, ARefusedConnectionEndsTheCallWithOneFailure) {
    cctest::SilentSocket closed(false);
    gametest::ScopedEnv refused("CC_SERVER_MOBILE_DATA_URL",
                                ("http://127.0.0.1:" + std::to_string(closed.port) + "/").c_str());
    // Run again so that the client takes up the changed address; the fixture's SetUp did this with
    // the working one.
    YondelServer::Init();
    RequestRecorder read;
    YondelServer::ReadBlob(NewBlob("user"), &read, nullptr);
    ASSERT_TRUE(Await(read));
    cctest::pumpFrames(20);
    EXPECT_EQ(read.seen.calls, 1);
    EXPECT_EQ(read.seen.result, 5);
    EXPECT_FALSE(WebRequest::anyPendingRequests());
}

TEST_F(ServerCallsTest, AnExpiredSessionLogsInAgainWithoutACallback) {
    GameSettings::SetSessionID("expired");
    RequestRecorder read;
    YondelServer::ReadBlob(NewBlob("user"), &read, nullptr);
    RequestRecorder store;
    YondelServer::StoreBlob(NewBlob("user", "x"), &store, nullptr);
    // One for each of the two calls; they are not merged.
    ASSERT_TRUE(cctest::pumpUntil([this] { return relogins == 2; }));
    cctest::pumpFrames(20);
    EXPECT_EQ(read.seen.calls, 0);
    EXPECT_EQ(store.seen.calls, 0);
    // The calls are closed although nobody was called back, so they do not hold up whatever waits
    // for an idle client.
    EXPECT_FALSE(WebRequest::anyPendingRequests());
}

TEST_F(ServerCallsTest, ServerFaultsEndInOneFailedCallbackAndLoseNothing) {
    const long long revision = Create("gamelist", "v1");
    // Meets the next request only, so each fault is added right before the call it is meant for.
    server->GetFaults().Add({FaultKind::ServerError});
    RequestRecorder failed;
    YondelServer::ReadBlob(NewBlob("gamelist"), &failed, nullptr);
    ASSERT_TRUE(Await(failed));
    // Result 3 is an answer that carries an error code; a cut reply gives 4 below, and no reply at
    // all gives 5.
    EXPECT_EQ(failed.seen.result, 3);
    EXPECT_EQ(failed.seen.errorCode, YondelServer::ErrorServer);

    // Refused although the revision is right. The store further down succeeds with the same
    // revision, which shows that this one was not carried out.
    server->GetFaults().Add({FaultKind::RevisionMismatch});
    RequestRecorder refused;
    ServerBlob* update = NewBlob("gamelist", "v2");
    update->SetRevision(revision);
    YondelServer::CompareAndStoreBlob(update, &refused, nullptr);
    ASSERT_TRUE(Await(refused));
    EXPECT_EQ(refused.seen.errorCode, 16);

    // The store is done but its reply arrives cut: the writer hears a failure and reads the truth back.
    server->GetFaults().Add({FaultKind::TruncateBody});
    RequestRecorder cut;
    ServerBlob* retry = NewBlob("gamelist", "v2");
    retry->SetRevision(revision);
    YondelServer::CompareAndStoreBlob(retry, &cut, nullptr);
    ASSERT_TRUE(Await(cut));
    EXPECT_EQ(cut.seen.result, 4);
    const gametest::Seen truth = Read("gamelist");
    EXPECT_EQ(truth.blobData, "v2");
    // One step up: the store took effect once, though its writer was told of a failure.
    EXPECT_EQ(truth.blobRevision, revision + 1);

    server->GetFaults().Add({FaultKind::Delay, 150});
    EXPECT_EQ(Read("gamelist").blobData, "v2");
}

TEST_F(ServerCallsTest, AURLThatDoesNotFitIsNeverSent) {
    ServerBlob* blob = NewBlob("user");
    // Too long for the URL, so the call fails before anything is sent.
    blob->SetBucket(std::string(1100, 'b'));
    RequestRecorder read;
    EXPECT_EQ(YondelServer::ReadBlob(blob, &read, nullptr), 0);
    // The failure is not reported from inside ReadBlob but on a later frame, so a caller is never
    // called back before its own call returns.
    EXPECT_EQ(read.seen.calls, 0);
    ASSERT_TRUE(Await(read));
    EXPECT_EQ(read.seen.result, 5);
    EXPECT_TRUE(server->GetReceived().empty());
}

TEST_F(ServerCallsTest, GetNowFollowsTheServerClock) {
    RequestRecorder time;
    time.onCallback = [](YondelServerOp* op) {
        // A failed reply may lack "ts", and reading a missing member is not allowed.
        if (op->result == 1 && op->reply.HasMember("ts"))
            YondelServer::SetServerTime(op->reply["ts"].GetInt());
    };
    YondelServer::GetServerTime(&time, nullptr);
    // No frame has been pumped yet, so the answer cannot have arrived and the local clock still
    // counts.
    EXPECT_EQ(YondelServer::GetNow(), 1700000000);
    ASSERT_TRUE(Await(time));
    EXPECT_EQ(time.seen.operation, OP_SERVER_TIME);
    EXPECT_EQ(YondelServer::GetNow(), kServerNow);
    sLocalNow += 100;
    // The client keeps the difference between the clocks, here 300000000 seconds, and adds it to
    // the local time: 1700000100 becomes 2000000100.
    EXPECT_EQ(YondelServer::GetNow(), kServerNow + 100);
}

TEST_F(ServerCallsTest, TheLoginBundleHoldsTheUsersBlobsCompressed) {
    RequestRecorder missing;
    // Without a stored gamelist there is no bundle, just the error for a missing blob.
    YondelServer::GetGameInitBlob(NewBlob("gamelist"), &missing, nullptr, true);
    ASSERT_TRUE(Await(missing));
    EXPECT_EQ(missing.seen.errorCode, 13);
    Create("gamelist", "[]");
    Create("user", "{\"name\":\"p\"}");
    RequestRecorder bundle;
    bundle.keepBlob = true;
    // Runs inside the callback, while the operation still exists; the cast holds because this
    // recorder serves only this kind of call.
    bundle.onCallback = [](YondelServerOp* op) { EXPECT_TRUE(static_cast<GetGameInitBlobOp*>(op)->flag); };
    ServerBlob* gamelist = NewBlob("gamelist");
    gamelist->SetRevision(0);
    YondelServer::GetGameInitBlob(gamelist, &bundle, nullptr, true);
    ASSERT_TRUE(Await(bundle));
    ASSERT_EQ(bundle.seen.result, 1);
    ASSERT_NE(bundle.kept, nullptr);
    // The data arrives packed and is unpacked in place, so the text below can be compared only
    // after this.
    ASSERT_TRUE(bundle.kept->UnzipData());
    // The gamelist stands beside its revision under "value", while the user's revision is added
    // inside the user's own object. Sections with nothing in them are sent as empty objects.
    EXPECT_EQ(std::string(bundle.kept->GetData().begin(), bundle.kept->GetData().end()),
              "{\"games\":{},\"nudges\":{},\"gamelist\":{\"revision\":1,\"value\":[]},\"users\":{\"" +
                  std::to_string(userId) +
                  "\":{\"name\":\"p\",\"revision\":1}},\"commandqueue\":{},\"currencybalance\":{\"gc_mqhr_hard\":0},\"incfeature\":{}}");
    delete bundle.kept;
}

TEST_F(ServerCallsTest, TheSecretNeverReachesTheLog) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RequestRecorder time;
    YondelServer::GetServerTime(&time, nullptr);
    ASSERT_TRUE(Await(time));
    ServerBlob* blob = NewBlob("user");
    // Makes the second call fail on its length, so that the path for a refused URL is checked as
    // well as the one for a sent URL.
    blob->SetBucket(std::string(1100, 'b'));
    RequestRecorder refused;
    YondelServer::ReadBlob(blob, &refused, nullptr);
    ASSERT_TRUE(Await(refused));
    // Fetching the text also ends the capture, so both streams go back to normal before the checks
    // print anything.
    const std::string logged =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find(GameSettings::GetServerSecret()), std::string::npos);
    EXPECT_EQ(logged.find(GameSettings::GetSessionID()), std::string::npos);
}

TEST_F(ServerCallsTest, CallsStartedOnWorkerThreadsAreEachAnsweredOnce) {
    Create("user", "shared");
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 5;
    // Full size from the start: the calls keep pointers to the elements, which a growing vector
    // would move.
    std::vector<RequestRecorder> recorders(kThreads * kCallsEach);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([this, t, &recorders] {
            for (int i = 0; i < kCallsEach; ++i)
                YondelServer::ReadBlob(NewBlob("user"), &recorders[t * kCallsEach + i], nullptr);
        });
    }
    // All 20 calls are started before the main thread begins to pump for the answers.
    for (auto& worker : workers) worker.join();
    ASSERT_TRUE(cctest::pumpUntil([&] {
        for (const auto& recorder : recorders) {
            if (recorder.seen.calls == 0) return false;
        }
        return true;
    }));
    for (const auto& recorder : recorders) {
        // The wait above ends at one or more; this finds a call answered twice.
        EXPECT_EQ(recorder.seen.calls, 1);
        EXPECT_EQ(recorder.seen.blobData, "shared");
    }
}

// Notes the order in which lazy answers arrive.
class LazyRecorder : public ILazyRequestCallBack {
public:
    void LazyReqCallback(cocos2d::network::HttpClient*, cocos2d::network::HttpResponse* response,
                         void* userData) override {
        answered.push_back(response->getHttpRequest()->getUrl());
        statuses.push_back(response->getResponseCode());
        // Stays false once a single answer has brought a pointer, whatever comes after it.
        nullUserData = nullUserData && userData == nullptr;
        tags.push_back(response->getHttpRequest()->getTag());
    }
    std::vector<std::string> answered;
    std::vector<long> statuses;
    std::vector<std::string> tags;
    bool nullUserData = true;
};

TEST_F(ServerCallsTest, TheLazyQueueSendsByPriorityOnlyWhenUnpausedAndIdle) {
    LazyRecorder lazy;
    int userData = 0;
    // Neither rising nor falling, so sending in the order given, or in its reverse, would fail the
    // test.
    for (int priority : {1, 5, 3}) {
        LazyRequest::Get(server->BaseURL() + "picture?p=" + std::to_string(priority),
                         priority == 3 ? "" : "pic", &lazy, &userData, priority);
    }
    cctest::pumpFrames(10);
    // Counts the requests on their way, not those waiting: three are queued and it is still 0.
    EXPECT_EQ(LazyRequest::GetPendingRequests(), 0);
    EXPECT_TRUE(server->GetReceived().empty());

    // A game-server call is open (its reply is slow): the unpaused queue still waits for it.
    server->GetFaults().Add({FaultKind::Delay, 150});
    RequestRecorder read;
    // Started before the queue is released, so there is an open call at the moment of setPause.
    YondelServer::ReadBlob(NewBlob("user"), &read, nullptr);
    LazyRequest::setPause(false);
    EXPECT_EQ(LazyRequest::GetPendingRequests(), 0);
    ASSERT_TRUE(cctest::pumpUntil([&] { return lazy.answered.size() == 3; }));
    EXPECT_EQ(read.seen.calls, 1);
    const auto received = server->GetReceived();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].target.find("/mobile_controller/blob/read"), 0u);
    EXPECT_EQ(received[1].target, "/picture?p=5");
    EXPECT_EQ(received[2].target, "/picture?p=3");
    EXPECT_EQ(received[3].target, "/picture?p=1");
    // The server has no such page, and an error status is still an answer that reaches the
    // callback.
    EXPECT_EQ(lazy.statuses, (std::vector<long>{404, 404, 404}));
    // The second answer is that of priority 3, the one without a tag of its own.
    EXPECT_EQ(lazy.tags[1], "GET lazyTest1");
    // The pointer given to Get is not passed on: the callback gets null.
    EXPECT_TRUE(lazy.nullUserData);
    EXPECT_EQ(LazyRequest::GetPendingRequests(), 0);
}

TEST_F(ServerCallsTest, ALazyRequestThatFailsOnceIsAnsweredOnce) {
    LazyRecorder lazy;
    LazyRequest::setPause(false);
    server->GetFaults().Add({FaultKind::DropReply});
    LazyRequest::Get(server->BaseURL() + "mobile_controller/server_time?x=1", "pic", &lazy, nullptr, 2);
    ASSERT_TRUE(cctest::pumpUntil([&] { return !lazy.answered.empty(); }));
    cctest::pumpFrames(20);
    EXPECT_EQ(lazy.answered.size(), 1u);
    // The first try and one more; the lost reply itself is not reported.
    EXPECT_EQ(server->GetReceived().size(), 2u);

    // Both tries are lost this time, and the request is given up without a callback.
    server->GetFaults().Add({FaultKind::DropReply}, 2);
    LazyRequest::Get(server->BaseURL() + "mobile_controller/server_time?x=2", "pic", &lazy, nullptr, 2);
    // With no callback to wait for, the end is seen from the count of open requests.
    ASSERT_TRUE(cctest::pumpUntil([] { return LazyRequest::GetPendingRequests() == 0; }));
    cctest::pumpFrames(20);
    // Still the one answer from the first request.
    EXPECT_EQ(lazy.answered.size(), 1u);
}

}  // namespace
