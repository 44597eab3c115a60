/*
 * Runs a game server on the loopback and signs in two players: A through the game's own client
 * code, B through plain HTTP calls. Tests can thus change a record behind A's back and compare
 * what the server, the cache and memory hold. The server must be up and its address in the
 * environment before the client is initialised. When A's session ends, the client calls back into
 * the fixture, which logs in again, reads the login bundle and lets the interrupted calls resume.
 * Waiting for idle ties this together, because much of the work finishes frames after the call
 * that began it.
 */
#include "RecordsServerFixture.h"

#include "EconomyOutbox.h"
#include "CommandManager.h"
#include "EmailAccount.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LazyRequest.h"
#include "LoginManager.h"
#include "ReloginEvent.h"
#include "RequestRecorder.h"
#include "RevisionedSaver.h"
#include "Secrets.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "WebRequest.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "base/JsonReader.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"
#include "support/PatientClient.h"

namespace gametest {

namespace {

// The start of the query for calls that carry a session instead of a signature. It ends in an
// ampersand, so callers append their own parameters directly.
std::string Plain() {
    return "?app_name=vellorymobile&sku=paid&v=1&";
}

// The signature is made over the device id as it is, "iPhone9,1", while the query carries it
// encoded with %2C for the comma. The two must name the same device.
std::string Signed() {
    return "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
           gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", "Tq2UdJd9GrAq3CuBo2Zq") + "&sku=paid&v=1&";
}

}  // namespace

void RecordsServerTest::SetUp() {
    StoreTest::SetUp();
    // The database is a file in a folder of the fixture, and the options are kept, so a server
    // made again by RestartServer finds the same records.
    options.databasePath = serverFolder.path() + "/server.db3";
    options.clock = [] { return kServerNow; };
    server = std::make_unique<gameserver::GameServer>(options);
    port = server->Start();
    ASSERT_GT(port, 0);
    // The addresses are put in place before YondelServer::Init, so that the client starts out with
    // this server's port.
    mainUrl = std::make_unique<ScopedEnv>("CC_SERVER_MAIN_URL", server->BaseURL().c_str());
    dataUrl = std::make_unique<ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", server->BaseURL().c_str());
    YondelServer::Init();
    YondelServer::SetAppName("vellorymobile");
    YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
    YondelServer::SetDeviceID("iPhone9,1");
    YondelServer::GetLinks().relogin = [this] { ReloginA(); };
    EmailAccount::GetInstance()->Init();
    LazyRequest::Reset();
    // The cache is one object for the process. It is closed and opened again so that the test does
    // not go on with one left from before.
    ServerBlobCache::Close();
    ServerBlobCache::GetInstance()->Open();

    // The recorder lives on the stack and is handed to the call by address, so the set-up has to
    // wait for the callback before it can return.
    RequestRecorder created;
    created.onCallback = [this](YondelServerOp* op) {
        if (op->result != 1) return;
        sessionA = op->reply["session_id"].GetString();
        passwordA = op->reply["password"].GetString();
        userA = op->reply["user_id"].GetUint64();
    };
    YondelServer::CreateEmailAccount(emailA.c_str(), &created, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return created.seen.calls > 0; }));
    // A failed call returns early from the callback without setting the id, and is caught here.
    ASSERT_NE(userA, 0u);
    GameSettings::SetSessionID(sessionA);
    GameSettings::SetMobileUserID(userA);

    // B is signed up over a client of its own. The game's settings go on holding A's session and
    // id.
    httplib::Client client("127.0.0.1", port);
    cctest::makePatient(client);
    const std::string createB = "/mobile_controller/create_email_login" + Signed() + "email_address=b@example.test";
    const auto reply = cctest::retried([&] { return client.Get(createB.c_str()); });
    ASSERT_TRUE(reply);
    rapidjson::Document document;
    document.Parse(reply->body.c_str());
    ASSERT_TRUE(document.IsObject() && document.HasMember("session_id")) << reply->body;
    sessionB = document["session_id"].GetString();
    passwordB = document["password"].GetString();
    userB = document["user_id"].GetUint64();

    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    CommandManager::GetInstance()->Clear();
    // Counters stand in for the dialogs, so tests can check how often the player would have been
    // told.
    GameDataManager::GetLinks().showMultipleLoginError = [this] { ++multipleLoginErrors; };
    GameListManager::GetLinks().showMultipleLoginError = [this] { ++multipleLoginErrors; };
    GameListManager::GetLinks().showError = [this](const char* key) { ++errorDialogs[key]; };
    XTracker::GetTracker()->ClearLoggedCounts();
    // Asked for last, after the sign-in calls of the set-up. RestartServer makes a new server
    // object and has to ask again.
    server->RecordRequests();
}

void RecordsServerTest::TearDown() {
    // Comes first, because open calls may still end in callbacks that use the fixture and need the
    // server.
    EXPECT_TRUE(AwaitIdle());
    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    CommandManager::GetInstance()->Clear();
    // Fresh links drop the functions that captured this fixture, which is about to be destroyed.
    GameDataManager::GetLinks() = GameDataManager::Links();
    GameListManager::GetLinks() = GameListManager::Links();
    GameData::GetLinks() = GameData::Links();
    LazyRequest::Reset();
    GameSettings::SetSessionID("");
    GameSettings::SetMobileUserID(0);
    YondelServer::GetLinks() = YondelServer::Links();
    ServerBlobCache::Close();
    XTracker::GetTracker()->ClearLoggedCounts();
    server->Stop();
    StoreTest::TearDown();
}

void RecordsServerTest::RestartServer() {
    server->Stop();
    // The old server is destroyed before the new one is made, so that the two do not have the
    // database file open together.
    server.reset();
    server = std::make_unique<gameserver::GameServer>(options);
    // The client still holds the address from the set-up, so any other port would leave it calling
    // nobody.
    ASSERT_EQ(server->Start("127.0.0.1", port), port);
    server->RecordRequests();
}

// Replaces B's session alone; the user id and the password stay those of the set-up.
void RecordsServerTest::ReloginB() {
    httplib::Client client("127.0.0.1", port);
    cctest::makePatient(client);
    const std::string login = "/mobile_controller/login" + Signed() + "email_address=b@example.test&password=" + passwordB;
    const auto reply = cctest::retried([&] { return client.Get(login.c_str()); });
    ASSERT_TRUE(reply);
    rapidjson::Document document;
    document.Parse(reply->body.c_str());
    ASSERT_TRUE(document.IsObject() && document.HasMember("session_id")) << reply->body;
    sessionB = document["session_id"].GetString();
}

// As the game does it: the re-login event to every keeper of records, a login, the login bundle read
// into the records, then the stores the ended session cut off resume. Calls that end with the session
// while a re-login is under way join it.
void RecordsServerTest::ReloginA() {
    if (reloginUnderWay) return;
    // Set before the event is fired, so that a listener whose call ends with the session joins
    // this re-login and does not start a second one.
    reloginUnderWay = true;
    ++relogins;
    ReloginEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    auto* recorder = new RequestRecorder();
    recorder->onCallback = [this, recorder](YondelServerOp* op) {
        if (op->result == 1) {
            // The new session has to be in the settings before the bundle is asked for, since that
            // call is made in A's name.
            sessionA = op->reply["session_id"].GetString();
            GameSettings::SetSessionID(sessionA);
            LoadLoginBundleA();
        }
        // The callback belongs to the recorder and is still running here, so the delete is put off
        // to the scheduler.
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread([recorder] { delete recorder; });
    };
    YondelServer::DoEmailLogin(emailA.c_str(), passwordA.c_str(), recorder, nullptr);
}

// The recorder takes the blob only once its callback has returned, so the bundle is read on the next
// frame; until then the login is not over.
void RecordsServerTest::LoadLoginBundleA() {
    // Counted from before the request until the bundle is read. Between the reply and the next
    // frame no web request may be open, and AwaitIdle would otherwise take the login for finished.
    ++bundlesUnread;
    auto* recorder = new RequestRecorder();
    recorder->keepBlob = true;
    recorder->onCallback = [this, recorder](YondelServerOp*) {
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread([this, recorder] {
            --bundlesUnread;
            // The blob is taken over before the recorder is deleted. When none came, the reading
            // is skipped but the re-login still ends.
            std::unique_ptr<ServerBlob> bundle(recorder->kept);
            delete recorder;
            // The game's own reading of the bundle: records, lists, random games and the queue.
            if (bundle) LoginManager::GetInstance()->ReadLoginBundle(*bundle, false);
            // Cleared before the calls resume: if one of them meets an ended session again, it can
            // start a new re-login.
            reloginUnderWay = false;
            LoginManager::ResumeCutCalls();
        });
    };
    YondelServer::GetGameInitBlob(new ServerBlob((std::to_string(userA) + ":gamelist").c_str(), ""), recorder,
                                  nullptr, false);
}

// Makes one call with the given session and returns its error code, or an empty text when none was
// reported. A call without a body is a GET, unless its path names a writing action: "blob/create"
// with empty data is still sent as a POST.
std::string RecordsServerTest::RawCall(const std::string& session, const std::string& path, const std::string& query,
                                       const std::string& body) {
    httplib::Client client("127.0.0.1", port);
    const std::string target = "/mobile_controller/" + path + Plain() + query + "&session_id=" + session;
    const auto reply = body.empty() && path.find("create") == std::string::npos &&
                               path.find("store") == std::string::npos && path.find("append") == std::string::npos &&
                               path.find("cas") == std::string::npos
                           ? client.Get(target.c_str())
                           : client.Post(target.c_str(), body, "application/octet-stream");
    if (!reply) return "no reply";
    // The error code may come in a header or in a JSON body, and the header is asked first. A body
    // that is no JSON object, such as the data of a blob, counts as no error.
    if (reply->has_header("error_code")) return reply->get_header_value("error_code");
    rapidjson::Document document;
    document.Parse(reply->body.c_str());
    if (document.IsObject() && document.HasMember("error_code")) return document["error_code"].GetString();
    return "";
}

// The key is encoded for the query, and the permission parameter is left out altogether when none
// is given.
std::string RecordsServerTest::CreateBlob(const std::string& session, const std::string& key,
                                          const std::string& data, const std::string& permission) {
    const std::string granted = permission.empty() ? "" : "&permission=" + permission;
    return RawCall(session, "blob/create", "key=" + httplib::detail::encode_query_param(key) + granted, data);
}

// The revision is sent just as the caller gives it, so a test can also offer one that is out of
// date.
std::string RecordsServerTest::StoreAs(const std::string& session, const std::string& key, const std::string& data,
                                       long long revision) {
    return RawCall(session, "blob/cas",
                   "key=" + httplib::detail::encode_query_param(key) + "&revision=" + std::to_string(revision), data);
}

std::string RecordsServerTest::AppendAsB(const std::string& key, const std::string& data) {
    return RawCall(sessionB, "blob/append", "key=" + httplib::detail::encode_query_param(key), data);
}

// Reads the blob with B's session and around the game's client, so neither the cache nor A's state
// can colour the answer. No reply and a reply without a revision header both come back as not
// found.
Held RecordsServerTest::ServerHolds(const std::string& key) {
    httplib::Client client("127.0.0.1", port);
    const std::string target = "/mobile_controller/blob/read" + Plain() +
                               "key=" + httplib::detail::encode_query_param(key) + "&session_id=" + sessionB;
    const auto reply = client.Get(target.c_str());
    Held held;
    if (!reply || !reply->has_header("blob-revision")) return held;
    held.found = true;
    held.data = reply->body;
    held.revision = std::stoll(reply->get_header_value("blob-revision"));
    return held;
}

// The blob starts with just its key and is filled by the cache. Data and revision are copied even
// when nothing was found, so found has to be checked first.
Held RecordsServerTest::CacheHolds(const std::string& key) {
    ServerBlob blob(key.c_str(), "");
    Held held;
    held.found = ServerBlobCache::GetInstance()->LoadBlob(&blob);
    held.data.assign(blob.GetData().begin(), blob.GetData().end());
    held.revision = blob.GetRevision();
    return held;
}

// The server's data is the measure for both the cache and memory, and all three revisions must
// equal the expected one. A missing blob on the server ends this helper but not the test that
// called it.
void RecordsServerTest::ExpectAgreement(const std::string& key, const std::string& inMemory,
                                        long long memoryRevision, long long revision) {
    const Held onServer = ServerHolds(key);
    const Held inCache = CacheHolds(key);
    ASSERT_TRUE(onServer.found) << key;
    EXPECT_EQ(onServer.revision, revision) << key;
    EXPECT_TRUE(inCache.found) << key;
    EXPECT_EQ(inCache.revision, revision) << key;
    EXPECT_EQ(inCache.data, onServer.data) << key;
    EXPECT_EQ(memoryRevision, revision) << key;
    EXPECT_EQ(inMemory, onServer.data) << key;
}

// Also counts the moves for this game in B's command queue, so a move that was stored twice after
// a retry shows up as 2. The count looks for exact text, with the game id directly after the
// command name.
void RecordsServerTest::ExpectGameAgreement(const std::string& key, const std::string& inMemory,
                                            long long memoryRevision, long long revision, int storedMoves) {
    ExpectAgreement(key, inMemory, memoryRevision, revision);
    const std::string queue = ServerHolds(std::to_string(userB) + ":commandqueue").data;
    EXPECT_EQ(CountOf(queue, "\"update_game\",\"GameID\":\"" + key + "\""), storedMoves) << queue;
}

// The fault is added to the server object of the moment, and RestartServer replaces that object.
void RecordsServerTest::Arm(gameserver::FaultKind kind, const std::string& path, const std::string& key,
                            int calls) {
    gameserver::Fault fault;
    fault.kind = kind;
    fault.path = path;
    fault.key = key;
    server->GetFaults().Add(fault, calls);
}

bool RecordsServerTest::AwaitIdle() {
    // Savers and re-reads wait on the scheduler's clock between attempts, so a few frames pass first.
    cctest::pumpFrames(5);
    return cctest::pumpUntil([this] {
        // All five must hold in the same frame, as one kind of work can start another: a reply may
        // leave a bundle to read, and a failed store may leave a retry that waits with no request
        // open.
        return bundlesUnread == 0 && !WebRequest::anyPendingRequests() &&
               LazyRequest::GetPendingRequests() == 0 && !RevisionedSaver::AnyRetryWaiting() &&
               !EconomyOutbox::GetInstance()->IsBusy();
    });
}

}  // namespace gametest
