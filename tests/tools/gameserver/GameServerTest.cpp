// The loopback game server seen from the wire, as any client would see it.
#include <fstream>
#include <iterator>
#include <string>

#include "GameServerFixture.h"

namespace {

using gameserver::GameServer;
using namespace gameservertest;

using GameServerTest = GameServerFixture;

// The expected value is the constant the fixture's clock returns, so the result does not depend on
// the machine's time.
TEST_F(GameServerTest, ServerTimeComesFromItsClock) {
    const auto reply = GetJson("/mobile_controller/server_time" + Signed());
    ASSERT_TRUE(reply.IsObject());
    EXPECT_TRUE(reply["success"].GetBool());
    EXPECT_EQ(reply["ts"].GetInt64(), 1234567890);
}

// One signed query with something missing or wrong, and the error code it must bring.
struct IdentityCase {
    const char* label;
    std::string query;
    const char* error;
};

class GameServerIdentityTest : public GameServerTest, public ::testing::WithParamInterface<IdentityCase> {};

// GetParam().query replaces the whole output of Signed, so each case controls every identity
// parameter itself.
TEST_P(GameServerIdentityTest, SignedCallsCheckTheIdentity) {
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/server_time" + GetParam().query)), GetParam().error);
}

// Each query has one fault to report, except that OtherApp also carries a made-up signature:
// getting invalid_app_name there shows that the app is judged before the signature. The last case
// sends a signature that is right for "iPhone9,1" together with the device iPad, so it passes only
// if the device is part of what is signed.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameServerIdentityTest,
    ::testing::Values(
        IdentityCase{"NoAppName", "?device_id=x&signature=y&", "missing_app_name"},
        IdentityCase{"OtherApp", "?app_name=other&device_id=x&signature=y&", "invalid_app_name"},
        IdentityCase{"NoDevice", "?app_name=vellorymobile&signature=y&", "missing_device_id"},
        IdentityCase{"NoSignature", "?app_name=vellorymobile&device_id=x&", "missing_signature"},
        IdentityCase{"WrongSignature", "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=0123&",
                     "invalid_signature"},
        IdentityCase{"SignatureOfAnotherDevice",
                     "?app_name=vellorymobile&device_id=iPad&signature=" +
                         gameserver::Secrets::Signature(kApp, "iPhone9,1", kSecret) + "&",
                     "invalid_signature"}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.label); });

// Two accounts are made, the server is stopped, and the raw database bytes are searched for the
// passwords it handed out.
TEST_F(GameServerTest, PasswordsAreKeptOnlyAsSaltedHashes) {
    const auto [session, password, user] = CreateAccount("a%40b.test");
    ASSERT_FALSE(password.empty());
    const auto [otherSession, otherPassword, otherUser] = CreateAccount("c%40d.test");
    // Stopping first means nothing is being written while the files are read. TearDown stops the
    // same server again, so Stop has to tolerate a second call.
    server->Stop();
    // Recent writes may still be in the write-ahead log beside the file.
    std::string bytes;
    // The log file may not exist after a stop; a stream that failed to open yields no bytes, so
    // the loop needs no check.
    for (const std::string& path : {DatabasePath(), DatabasePath() + "-wal"}) {
        std::ifstream file(path, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Finding the address proves that the account rows are in the bytes. Without it, the two
    // searches below would also pass on an empty or wrong file.
    EXPECT_NE(bytes.find("a@b.test"), std::string::npos);
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_EQ(bytes.find(otherPassword), std::string::npos);
    // The same password under two salts must not give the same hash, or equal passwords would be
    // recognisable in the file.
    EXPECT_NE(gameserver::Secrets::HashPassword("same", "salt-one"),
              gameserver::Secrets::HashPassword("same", "salt-two"));
}

TEST_F(GameServerTest, LoginNeedsTheRightPassword) {
    const auto [session, password, user] = CreateAccount("a%40b.test");
    // The string ends in "password=", so using it alone sends an empty password and appending to
    // it sends a chosen one.
    const std::string login = "/mobile_controller/login" + Signed() + "email_address=a%40b.test&password=";
    EXPECT_EQ(ErrorOf(GetJson(login)), "invalid_password");
    EXPECT_EQ(ErrorOf(GetJson(login + "wrong")), "invalid_password");
    // An unknown address has its own error, distinct from a wrong password on a known one.
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/login" + Signed() + "email_address=x%40y.test&password=p")),
              "invalid_account");
    const auto good = GetJson(login + password);
    ASSERT_TRUE(good.IsObject() && good.HasMember("session_id"));
    // A login opens a new session and does not hand back the one from the account's creation.
    EXPECT_NE(std::string(good["session_id"].GetString()), session);
    // A second account on the same address is refused as a validation error, with the reason
    // listed under the field that caused it.
    const auto taken =
        GetJson("/mobile_controller/create_email_login" + Signed() + "email_address=a%40b.test");
    EXPECT_EQ(ErrorOf(taken), "validation");
    EXPECT_STREQ(taken["error_details"]["email"][0].GetString(), "unique");
}

TEST_F(GameServerTest, OnlyTheOwnerReplacesABlobButOthersMayAppendAndRead) {
    const auto owner = CreateAccount("o%40x.test").session;
    const auto other = CreateAccount("p%40x.test").session;
    // The tail of a query, ending in "session_id=" so that each call can append the session it
    // acts for. The decoded key is "1:commandqueue".
    const std::string key = "key=1%3Acommandqueue&bucket=&session_id=";
    auto post = [this](const std::string& call, const std::string& query, const std::string& body) {
        rapidjson::Document document;
        const auto reply =
            client->Post(("/mobile_controller/blob/" + call + Plain() + query).c_str(), body, "text/plain");
        document.Parse(reply ? reply->body.c_str() : "null");
        return document;
    };
    EXPECT_TRUE(post("create", key + owner, "a")["success"].GetBool());
    // Both ways of replacing the content are refused to the other player, even when cas names the
    // current revision, 1.
    EXPECT_EQ(ErrorOf(post("store", key + other, "b")), "permission");
    EXPECT_EQ(ErrorOf(post("cas", key + other + "&revision=1", "b")), "permission");
    // The create made revision 1 and the two refused calls did not count, so this append gives 2.
    EXPECT_EQ(post("append", key + other, "c\n")["blob-revision"].GetInt(), 2);
    // An unknown session is answered with "login", before any question of who owns the blob.
    EXPECT_EQ(ErrorOf(post("store", key + "nobody", "d")), "login");
    const auto read = client->Get(("/mobile_controller/blob/read" + Plain() + key + other).c_str());
    ASSERT_TRUE(read);
    // The owner stored "a" with no line end, so the append puts one in first: "a" and "c\n" become
    // "a\nc\n". Otherwise two players' lines would run together.
    EXPECT_EQ(read->body, "a\nc\n") << "the owner's unfinished line ended before the other's";
    EXPECT_EQ(read->get_header_value("blob-revision"), "2");
    // Calls that return a blob have no JSON body to carry an error, so the code arrives in a
    // header.
    const auto missing = client->Get(
        ("/mobile_controller/blob/car" + Plain() + "key=1%3Anone&session_id=" + owner + "&revision=0")
            .c_str());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->get_header_value("error_code"), "invalid_key");
}

TEST_F(GameServerTest, CompareAndStoreAtRevisionZeroCreatesAMissingBlobOnce) {
    const auto [owner, password, user] = CreateAccount("o%40x.test");
    const auto other = CreateAccount("p%40x.test").session;
    const std::string id = std::to_string(user);
    // The key starts with the owner's user id, which is what gives that player the right to create
    // it.
    const std::string key = "key=" + id + "%3Adrawing_g1_1&bucket=&session_id=";
    auto post = [this](const std::string& query, const std::string& body) {
        rapidjson::Document document;
        const auto reply =
            client->Post(("/mobile_controller/blob/cas" + Plain() + query).c_str(), body, "text/plain");
        document.Parse(reply ? reply->body.c_str() : "null");
        return document;
    };
    // The other player is refused although no blob exists yet, so the right comes from the key and
    // not from a stored owner.
    EXPECT_EQ(ErrorOf(post(key + other + "&revision=0", "x")), "permission");
    // Only revision 0 may create; any other revision names a blob that has to exist.
    EXPECT_EQ(ErrorOf(post(key + owner + "&revision=1", "x")), "invalid_key");
    EXPECT_EQ(post(key + owner + "&revision=0", "first")["blob-revision"].GetInt(), 1);
    // Zero stops matching once the blob is at revision 1, so of two clients racing to create it,
    // the second is told and does not overwrite the first.
    EXPECT_EQ(ErrorOf(post(key + owner + "&revision=0", "again")), "revision_mismatch");
    // Naming the current revision replaces the content and moves it from 1 to 2.
    EXPECT_EQ(post(key + owner + "&revision=1", "second")["blob-revision"].GetInt(), 2);
    const auto read = client->Get(("/mobile_controller/blob/read" + Plain() + key + owner).c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->body, "second");
    EXPECT_EQ(read->get_header_value("blob-revision"), "2");
}

TEST_F(GameServerTest, AFormEncodedBodyNeverAddsParameters) {
    const Login login = CreateAccount("o%40x.test");
    const std::string owner = login.session;
    const std::string key = std::to_string(login.userId) + "%3Ag";
    const std::string target =
        "/mobile_controller/blob/create" + Plain() + "key=" + key + "&bucket=&session_id=" + owner;
    // The HTTP library parses a body of this type into request parameters. If the server mixed
    // those with the query's, this body would change the bucket and the key.
    const auto reply =
        client->Post(target.c_str(), "bucket=virus&key=2%3Aother", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    const auto read = client->Get(
        ("/mobile_controller/blob/read" + Plain() + "key=" + key + "&bucket=&session_id=" + owner).c_str());
    ASSERT_TRUE(read);
    // Reading under the query's key returns the body byte for byte, so it was stored as content.
    EXPECT_EQ(read->body, "bucket=virus&key=2%3Aother");
}

// Four faults are armed and five calls made: each of the first four uses up one fault, and the
// fifth is answered normally.
TEST_F(GameServerTest, FaultsApplyToTheNextCallsInOrder) {
    server->RecordRequests();
    server->GetFaults().Add({gameserver::FaultKind::ServerError});
    server->GetFaults().Add({gameserver::FaultKind::RevisionMismatch});
    server->GetFaults().Add({gameserver::FaultKind::TruncateBody});
    server->GetFaults().Add({gameserver::FaultKind::DropReply});
    const std::string time = "/mobile_controller/server_time" + Signed();
    auto first = client->Get(time.c_str());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 500);
    EXPECT_EQ(ErrorOf(GetJson(time)), "revision_mismatch");
    const auto cut = client->Get(time.c_str());
    ASSERT_TRUE(cut);
    // The whole reply is 32 bytes and the cut one keeps the first 16, which ends just after the
    // comma behind "true".
    EXPECT_EQ(cut->body, std::string(R"({"success":true,"ts":1234567890})").substr(0, 16));
    // A dropped reply is a failed result on the client, not an error status.
    EXPECT_FALSE(client->Get(time.c_str()));
    EXPECT_EQ(GetJson(time)["ts"].GetInt64(), 1234567890);
    // Calls hit by a fault are recorded as well, the dropped one included.
    EXPECT_EQ(server->GetReceived().size(), 5u);
}

// A server started in place of a stopped one meets the next calls with the faults still armed, in order.
TEST_F(GameServerTest, FaultsStillArmedMoveToTheServerStartedInItsPlace) {
    server->GetFaults().Add({gameserver::FaultKind::ServerError});
    server->GetFaults().Add({gameserver::FaultKind::RevisionMismatch});
    const std::string time = "/mobile_controller/server_time" + Signed();
    // Uses up the first fault, so only the revision mismatch is left to move.
    auto first = client->Get(time.c_str());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 500);
    server->Stop();
    gameserver::Options options;
    options.databasePath = DatabasePath();
    options.clock = [] { return 1234567890LL; };
    // Holds the faults between the two servers, so the old one can be destroyed before its
    // successor exists.
    gameserver::Faults armed;
    server->GetFaults().MoveTo(armed);
    // Without this, the new server would be constructed while the old object still lived, since
    // the assignment destroys the old one last.
    server.reset();
    server = std::make_unique<gameserver::GameServer>(options);
    armed.MoveTo(server->GetFaults());
    // The port is asked for by number because a replacement has to be reachable where the stopped
    // server was.
    ASSERT_EQ(server->Start("127.0.0.1", port), port);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    EXPECT_EQ(ErrorOf(GetJson(time)), "revision_mismatch");
    EXPECT_EQ(GetJson(time)["ts"].GetInt64(), 1234567890);
}

TEST_F(GameServerTest, RequestsAreNotedOnlyOnceRecordingIsOn) {
    const std::string time = "/mobile_controller/server_time" + Signed();
    ASSERT_TRUE(client->Get(time.c_str()));
    // The call names neither a key nor a session; only the arrival of some reply matters here.
    ASSERT_TRUE(client->Post(("/mobile_controller/blob/create" + Plain()).c_str(), "body", "text/plain"));
    EXPECT_TRUE(server->GetReceived().empty());
    server->RecordRequests();
    ASSERT_TRUE(client->Post(("/mobile_controller/blob/create" + Plain()).c_str(), "body", "text/plain"));
    const auto received = server->GetReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    // The target is kept with its query, exactly as it was sent.
    EXPECT_EQ(received[0].target, "/mobile_controller/blob/create" + Plain());
    EXPECT_EQ(received[0].body, "body");
}

// Six posts of about 4 KB are sent against a limit of 10000 bytes, so they cannot all be kept.
TEST_F(GameServerTest, TheRecordingStopsAtItsLimit) {
    constexpr size_t kLimit = 10000;
    server->RecordRequests(kLimit);
    const std::string target = "/mobile_controller/blob/create" + Plain();
    const std::string body(4000, 'x');
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(client->Post(target.c_str(), body, "text/plain"));
    const auto received = server->GetReceived();
    size_t bytes = 0;
    // Counted this way one entry is 4 + 67 + 4000 = 4071 bytes: two make 8142 and fit, a third
    // would make 12213.
    for (const auto& entry : received) bytes += entry.method.size() + entry.target.size() + entry.body.size();
    EXPECT_LE(bytes, kLimit);
    ASSERT_FALSE(received.empty());
    // What is kept is kept whole; the body is not shortened to fit the limit.
    EXPECT_EQ(received[0].body, body);
    // Clearing gives the room back and leaves recording on, so the next post is noted.
    server->ClearReceived();
    ASSERT_TRUE(client->Post(target.c_str(), "again", "text/plain"));
    ASSERT_EQ(server->GetReceived().size(), 1u);
    EXPECT_EQ(server->GetReceived()[0].body, "again");
}

}  // namespace

namespace {

// A client that accepts compressed replies gets a small reply as it stands (compressing it costs more
// than it saves) and a large one compressed; both read the same.
TEST_F(GameServerTest, OnlyRepliesWorthItAreCompressed) {
    const Login player = CreateAccount("z%40x.test");
    const httplib::Headers accepts = {{"Accept-Encoding", "br, gzip"}};
    const auto small = client->Get(
        ("/mobile_controller/currency_balance" + Signed() + "session_id=" + player.session).c_str(), accepts);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->get_header_value("Content-Encoding"), "");
    // Parsed without any decoding, which confirms that the small body was sent plain.
    EXPECT_EQ(ErrorOf(Parse(small)), "");
    std::string ids;
    // The hundred ids from 1000 to 1099, joined by commas, make the reply large enough to
    // compress.
    for (int id = 1000; id < 1100; ++id) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    const auto large = client->Post(("/mobile_controller/get_leader_board" + Signed() +
                                     "session_id=" + player.session + "&lb_id=board")
                                        .c_str(),
                                    accepts, "{\"gamelist_ids\":[" + ids + "]}", "text/plain");
    ASSERT_TRUE(large);
    EXPECT_NE(large->get_header_value("Content-Encoding"), "");
    // The client has already decompressed the body here, while the header still tells how it
    // travelled.
    const rapidjson::Document rows = Parse(large);
    ASSERT_TRUE(rows.IsObject() && rows.HasMember("leaderBoardData"));
    // One row more than the hundred ids asked for.
    EXPECT_EQ(rows["leaderBoardData"].Size(), 101u);
}

}  // namespace
