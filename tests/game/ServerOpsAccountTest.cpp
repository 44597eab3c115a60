// Account calls against the loopback server: refused changes name the field and the reason, the
// e-mail check never logs anyone in, and no password reaches the log.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "AccountOps.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "ServerOpsFixture.h"
#include "YondelServer.h"
#include "engine/network/NetworkTestSupport.h"

namespace {

using gametest::RequestRecorder;

// A row sets one of userName, email and password and leaves the other two null, so the expected
// code can only come from that one field.
struct Refusal {
    // Becomes the end of the generated test's name, so it must be unique among the rows and hold
    // only letters, digits and underscores.
    const char* name;
    const char* userName;
    const char* email;
    const char* password;
    YondelServer::ErrorCode code;
};

const Refusal kRefusals[] = {
    {"EmailFormat", nullptr, "no-at-sign", nullptr, YondelServer::ErrorValidationEmailFormat},
    {"EmailTaken", nullptr, "taken@example.test", nullptr, YondelServer::ErrorValidationEmailUnique},
    {"PasswordFormat", nullptr, nullptr, "abc", YondelServer::ErrorValidationPasswordFormat},
    {"UsernameFormat", "a b&c", nullptr, nullptr, YondelServer::ErrorValidationUsernameFormat},
    {"UsernameTaken", "takenname", nullptr, nullptr, YondelServer::ErrorValidationUsernameUnique},
};

class ServerOpsValidationTest : public gametest::ServerOpsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ServerOpsValidationTest, ARefusedChangeNamesItsFieldAndReason) {
    // LogIn below switches to a second account, so the player's own session is kept here to be put
    // back before the update.
    const std::string mine = GameSettings::GetSessionID();
    // The second account holds both the address and, after SetUserName, the name that the
    // EmailTaken and UsernameTaken rows ask for. Without it those two rows would have nothing to
    // clash with.
    LogIn("taken@example.test");
    RequestRecorder named;
    YondelServer::SetUserName("takenname", &named, nullptr);
    ASSERT_TRUE(Await(named));
    ASSERT_EQ(named.seen.result, 1);
    // Left out, the update would run as the owner of the taken name and address, not as another
    // player asking for them.
    GameSettings::SetSessionID(mine);

    RequestRecorder update;
    YondelServer::UpdateAccount(GetParam().userName, GetParam().email, GetParam().password, &update, nullptr);
    ASSERT_TRUE(Await(update));
    // Result 3 is a call that was answered with a refusal; the tests here expect 1 for an accepted
    // call and 5 for one that ended without a reply.
    EXPECT_EQ(update.seen.result, 3);
    EXPECT_EQ(update.seen.errorCode, GetParam().code);
}

// Each row runs as its own test, so the first one ends in "/EmailFormat" and can be run or fail
// alone.
INSTANTIATE_TEST_SUITE_P(Refusals, ServerOpsValidationTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

using ServerOpsAccountTest = gametest::ServerOpsTest;

TEST_F(ServerOpsAccountTest, AnAcceptedUpdateLetsTheNewPasswordLogIn) {
    RequestRecorder update;
    // The op is handed only to the callback, so what it carries is checked there; after Await the
    // test has just the recorder's seen fields.
    update.onCallback = [](YondelServerOp* op) {
        EXPECT_STREQ(op->GetEmailAddress(), "renamed@example.test");
        EXPECT_STREQ(op->GetPassword(), "new pass#1");
        // The cast is unchecked and holds only because this recorder is given to UpdateAccount
        // alone.
        EXPECT_EQ(static_cast<UpdateAccountOp*>(op)->GetUserName(), "Renamed");
    };
    // The space and the # need escaping in a URL. The login below sends the same text, so it fails
    // if the two calls carry the password differently.
    YondelServer::UpdateAccount("Renamed", "renamed@example.test", "new pass#1", &update, nullptr);
    ASSERT_TRUE(Await(update));
    ASSERT_EQ(update.seen.result, 1);

    RequestRecorder login;
    std::string name;
    login.onCallback = [&name](YondelServerOp* op) { name = op->reply["username"].GetString(); };
    YondelServer::DoEmailLogin("renamed@example.test", "new pass#1", &login, nullptr);
    ASSERT_TRUE(Await(login));
    EXPECT_EQ(login.seen.result, 1);
    EXPECT_EQ(name, "Renamed");

    RequestRecorder lookup;
    unsigned long long found = 0;
    lookup.onCallback = [&found](YondelServerOp* op) { found = op->reply["user_id"].GetUint64(); };
    YondelServer::LookupUserByName("Renamed", &lookup, nullptr);
    ASSERT_TRUE(Await(lookup));
    // The new name must lead to the id the fixture's player already had: the update renamed that
    // account and made no second one.
    EXPECT_EQ(found, userId);
}

TEST_F(ServerOpsAccountTest, TheEmailCheckTellsKnownFromUnknownAddresses) {
    RequestRecorder known;
    YondelServer::DoEmailCheck("player@example.test", &known, nullptr);
    RequestRecorder unknown;
    // Both checks may be under way at once; separate recorders keep their answers apart.
    YondelServer::DoEmailCheck("nobody@example.test", &unknown, nullptr);
    ASSERT_TRUE(Await(known));
    ASSERT_TRUE(Await(unknown));
    EXPECT_EQ(known.seen.operation, OP_EMAIL_CHECK);
    // The check is read from its refusal: a wrong password means the address has an account, an
    // invalid account means it has none.
    EXPECT_EQ(known.seen.errorCode, YondelServer::ErrorInvalidPassword);
    EXPECT_EQ(unknown.seen.errorCode, YondelServer::ErrorInvalidAccount);
}

// A server that accepts the empty password has not logged anyone in: the requester hears
// "invalid_password" and finds no session or user id to store.
TEST_F(ServerOpsAccountTest, AnEmptyPasswordSuccessIsNeverALogin) {
    httplib::Server liar;
    liar.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"success":true,"user_id":99,"session_id":"stolen"})", "application/json");
    });
    // Binding before the thread starts gives the port number needed for the URL below.
    const int port = liar.bind_to_any_port("127.0.0.1");
    std::thread serving([&liar] { liar.listen_after_bind(); });
    while (!liar.is_running()) std::this_thread::yield();
    // Set before Init, so that the calls after it go to this server and not to the fixture's.
    gametest::ScopedEnv lying("CC_SERVER_MAIN_URL", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str());
    YondelServer::Init();
    YondelServer::SetAppName("vellorymobile");
    YondelServer::SetDeviceID("iPhone9,1");

    RequestRecorder check;
    // Starts as true so that a callback that never runs fails the test instead of passing it.
    bool sawSession = true;
    check.onCallback = [&sawSession](YondelServerOp* op) {
        // HasMember may only be asked of a JSON object, so the type is tested first.
        sawSession = op->reply.IsObject() && op->reply.HasMember("session_id");
    };
    YondelServer::DoEmailCheck("player@example.test", &check, nullptr);
    // The outcome is stored and asserted only after the join: a failed ASSERT returns at once, and
    // destroying a thread that is still joinable ends the whole process.
    const bool answered = Await(check);
    liar.stop();
    serving.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(check.seen.result, 3);
    EXPECT_EQ(check.seen.errorCode, YondelServer::ErrorInvalidPassword);
    EXPECT_FALSE(sawSession);
}

TEST_F(ServerOpsAccountTest, NoPasswordOrTokenReachesTheLog) {
    const std::string password = "hunter2-Secret";
    // Capturing starts before the first call and is read after the last Await, so it spans all
    // three calls.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RequestRecorder wrong;
    YondelServer::DoEmailLogin("player@example.test", password.c_str(), &wrong, nullptr);
    // Too long to send: the call ends unsent, which is logged.
    RequestRecorder unsent;
    // The address is what makes this call too long; the password is whole, so a log line quoting
    // the unsent request would show it.
    YondelServer::DoEmailLogin(std::string(1100, 'e').c_str(), password.c_str(), &unsent, nullptr);
    RequestRecorder tooLong;
    // The password stands in front of the filler, so the search below finds it even if a log line
    // is cut after its first characters.
    YondelServer::UpdateAccount(nullptr, nullptr, (password + std::string(600, 'x')).c_str(), &tooLong, nullptr);
    const bool answered = Await(wrong) && Await(unsent) && Await(tooLong);
    // Fetching the text also ends both captures, which has to happen before an ASSERT can leave
    // the test.
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);
    EXPECT_EQ(wrong.seen.errorCode, YondelServer::ErrorInvalidPassword);
    EXPECT_EQ(unsent.seen.result, 5);
    EXPECT_EQ(out.find(password), std::string::npos) << out;
    EXPECT_EQ(out.find(GameSettings::GetSessionID()), std::string::npos) << out;
}

// The password travels in the query, so it must never reach a server whose certificate nobody vouches
// for: verification stays on and the login ends without a reply.
TEST_F(ServerOpsAccountTest, ALoginNeverReachesAnUnverifiedTLSServer) {
    const std::string data = std::string(CC_TEST_DATA_DIR) + "/network/";
    httplib::SSLServer impostor((data + "selfsigned-cert.pem").c_str(), (data + "selfsigned-key.pem").c_str());
    ASSERT_TRUE(impostor.is_valid());
    // Counted on the server's threads and read on the test's, hence atomic.
    std::atomic<int> served{0};
    // The handler would grant the login, so a client that accepted the certificate would end with
    // result 1 and a count above 0, failing both checks at the end.
    impostor.Get(R"(/.*)", [&served](const httplib::Request&, httplib::Response& response) {
        ++served;
        response.set_content(R"({"success":true,"session_id":"x","user_id":1})", "application/json");
    });
    const int port = impostor.bind_to_any_port("127.0.0.1");
    std::thread serving([&impostor] { impostor.listen_after_bind(); });
    while (!impostor.is_running()) std::this_thread::yield();
    gametest::ScopedEnv tls("CC_SERVER_MAIN_URL", ("https://127.0.0.1:" + std::to_string(port) + "/").c_str());
    YondelServer::Init();

    RequestRecorder login;
    YondelServer::DoEmailLogin("player@example.test", "hunter2-Secret", &login, nullptr);
    const bool answered = Await(login);
    impostor.stop();
    serving.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(login.seen.result, 5);
    // The TLS handshake comes before any HTTP request, so a count of 0 fits a login that stopped
    // there, before the query was sent.
    EXPECT_EQ(served, 0);
}

// A change the server would only take cut is not sent at all: a cut password would be stored wrong.
TEST_F(ServerOpsAccountTest, AnOverlongChangeIsNotSent) {
    RequestRecorder update;
    // The password alone is kMaxChangesLength characters long, so together with the name the
    // change exceeds that length.
    YondelServer::UpdateAccount("name", nullptr, std::string(UpdateAccountOp::kMaxChangesLength, 'p').c_str(),
                                &update, nullptr);
    ASSERT_TRUE(Await(update));
    EXPECT_EQ(update.seen.result, 5);
    // Result 5 only tells that no reply came; the empty list shows that no request, whole or cut,
    // arrived at the server.
    EXPECT_TRUE(Received().empty());
}

}  // namespace
