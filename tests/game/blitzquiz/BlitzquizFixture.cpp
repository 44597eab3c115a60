/*
 * Puts a logged-in player in front of a loopback server that offers a weekly challenge, and gives
 * tests the steps to play it and ways to read the outcome. Configure describes the challenge,
 * while SetUp points the client's drawings at that server, diverts the manager's worker jobs into
 * a queue and listens for its notices. StartRun, Solve and Next drive the manager, and queued work
 * happens only when RunJobs is called. Results are read from the client's own data or by separate
 * HTTP requests to the server, so both sides can be compared.
 */
#include "BlitzquizFixture.h"

#include <httplib.h>
#undef DELETE
#include <rapidjson/document.h>

#include <thread>

#include "CurrencyManager.h"
#include "GameSettings.h"
#include "GuessTurnFixture.h"
#include "Secrets.h"
#include "ServerBlob.h"
#include "SoundManager.h"
#include "UserManager.h"
#include "base/NotificationCenter.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "support/FreshState.h"

namespace gametest {

namespace {

std::string SignedQuery() {
    // The device id is percent-encoded in the query (%2C is the comma) but signed in its plain
    // form, so both spellings must change together.
    return "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
           gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret()) +
           "&sku=paid&v=1&session_id=" + GameSettings::GetSessionID();
}

// What the timed board does with the manager's notices: copies the track when told it is ready.
class BoardNotices : public cocos2d::Ref {
public:
    BoardNotices() = default;
    void OnDownloaded(cocos2d::Ref*) { _downloaded(); }
    void OnCompleted(cocos2d::Ref*) { _completed(); }
    std::function<void()> _downloaded;
    std::function<void()> _completed;
};

}  // namespace

void BlitzquizFixture::Configure(gameserver::Options& options) {
    gameserver::Challenge challenge;
    for (int n = 1; n <= DrawingCount(); ++n) {
        const std::vector<char> track = MakeDrawingTrack(Word(n), 1, 1, 1.0f);
        // Rewards follow the drawing's number and stop at 9, so ten drawings are worth 45 + 9 = 54
        // coins. The track is copied by its range, which keeps zero bytes.
        challenge.drawings.push_back({DrawingKey(n), "artist", static_cast<long long>(kArtist),
                                      n < 10 ? n : 9, std::string(track.begin(), track.end())});
    }
    challenge.milestones.push_back({5, 1, 2});
    challenge.ads.push_back({3, 2, 30, 1});
    options.challenge = challenge;
}

void BlitzquizFixture::SetUp() {
    LoginFixture::SetUp();
    // The base SetUp has to come first, since the address is taken from the running server.
    // Keeping the object in env makes the setting outlast this statement.
    env.push_back(std::make_unique<ScopedEnv>("CC_DRAWINGS_URL", (server->BaseURL() + "drawings").c_str()));
    SoundManager::SetPlayHook([](SoundTrack) {});
    BlitzquizManager::PlugIntoGame();
    // Nothing runs here, so a test can look at the state between the queuing of a job and its
    // result.
    Manager()->SetWorkerRunner([this](std::function<void()> work, std::function<void()> done) {
        jobs.emplace_back(std::move(work), std::move(done));
    });
    // The fixture owns the reference that new creates. TearDown unregisters the observer from both
    // notices before releasing it.
    auto* notices = new BoardNotices();
    notices->_downloaded = [this] { shownWords.push_back(SlotWord()); };
    notices->_completed = [this] { ++completedNotices; };
    observer = notices;
    auto* center = cocos2d::__NotificationCenter::getInstance();
    center->addObserver(notices, CC_CALLFUNCO_SELECTOR(BoardNotices::OnDownloaded),
                        "GameboardNotification_ChallengeDrawingDownloaded", nullptr);
    center->addObserver(notices, CC_CALLFUNCO_SELECTOR(BoardNotices::OnCompleted),
                        "GameboardNotification_ChallengeCompleted", nullptr);
    account = MakeAccount("blitz@example.test");
    StoreAccount(account);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(PumpUntil([] { return Manager()->IsChallengeAvailable(); }));
    ASSERT_TRUE(AwaitIdle());
    // The start-up traffic is dropped, so Downloads counts only what the test itself causes.
    server->ClearReceived();
}

void BlitzquizFixture::TearDown() {
    // Leftover jobs finish first, while the observer and the base fixture they may reach are still
    // in place.
    RunJobs();
    auto* center = cocos2d::__NotificationCenter::getInstance();
    center->removeObserver(observer, "GameboardNotification_ChallengeDrawingDownloaded");
    center->removeObserver(observer, "GameboardNotification_ChallengeCompleted");
    observer->release();
    LoginFixture::TearDown();
}

void BlitzquizFixture::RunJobs() {
    while (!jobs.empty()) {
        // The job is taken off the queue before it runs, because its result may append another;
        // the loop then picks that one up too.
        auto [work, done] = std::move(jobs.front());
        jobs.pop_front();
        std::thread worker(work);
        // Joining at once keeps the work off the test's thread without letting the two overlap.
        worker.join();
        done();
    }
}

void BlitzquizFixture::StartRun() {
    Manager()->GetCurrentChallengeStatus();
    Manager()->SetAndLoadBlitzquizMode();
    // The jobs are still queued during this wait, so the first drawing has to appear without them.
    ASSERT_TRUE(PumpUntil([this] { return !ShownWord().empty(); }));
    RunJobs();
    ASSERT_TRUE(AwaitIdle());
}

void BlitzquizFixture::Solve(unsigned seconds) {
    Manager()->SetTimeTakenForGuess(seconds);
    Manager()->SaveCorrectChallengeStatus();
}

void BlitzquizFixture::Next() {
    Manager()->ShowRewardPanelOrAdAndNextDrawing();
}

std::string BlitzquizFixture::SlotWord() const {
    const ServerBlob* blob = Manager()->GetNextDrawingBlob();
    if (blob == nullptr) return "";
    const std::string bytes(blob->GetData().begin(), blob->GetData().end());
    // Every word has four letters (WQAA, WQAB and so on), so none is the beginning of another. A
    // track with none of them gives "?", which differs from the empty answer for no track.
    for (int n = 1; n <= DrawingCount(); ++n) {
        if (bytes.find(Word(n)) != std::string::npos) return Word(n);
    }
    return "?";
}

int BlitzquizFixture::Metric(const char* name) const {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    // A metric not yet recorded reads 0, while -1 means that there is no local user.
    return user != nullptr ? user->GetBlitzquizMetric(Manager()->GetCurrentChallengeId(), name, 0) : -1;
}

long long BlitzquizFixture::CoinsOnServer() {
    httplib::Client client("127.0.0.1", port);
    const auto reply = client.Get(("/mobile_controller/currency_balance" + SignedQuery()).c_str());
    rapidjson::Document document;
    // A failed request is parsed as JSON null, which is no object, so it ends as -1 and cannot
    // pass for a balance of 0.
    document.Parse(reply ? reply->body.c_str() : "null");
    return document.IsObject() && document.HasMember("gc_mqhr_hard") ? document["gc_mqhr_hard"].GetInt64()
                                                                     : -1;
}

long long BlitzquizFixture::BombsOnServer() {
    httplib::Client client("127.0.0.1", port);
    const auto reply = client.Get(("/mobile_controller/inventory" + SignedQuery()).c_str());
    rapidjson::Document document;
    document.Parse(reply ? reply->body.c_str() : "null");
    long long bombs = 0;
    if (!document.IsObject() || !document.HasMember("inventory_items")) return -1;
    // Quantities are added over all the items listed, whatever their kind; an empty list gives 0.
    for (const auto& item : document["inventory_items"].GetArray()) bombs += item["quantity"].GetInt64();
    return bombs;
}

std::string BlitzquizFixture::ServerUserRecord() {
    return ServerRecord(std::to_string(account.userId) + ":user");
}

int BlitzquizFixture::ServerMetric(const char* name) {
    rapidjson::Document record;
    record.Parse(ServerUserRecord().c_str());
    const std::string cid = std::to_string(Manager()->GetCurrentChallengeId());
    if (!record.IsObject() || !record.HasMember("Challenges")) return -1;
    const rapidjson::Value& weekly = record["Challenges"]["weekly_challenge"];
    if (!weekly.IsObject() || !weekly.HasMember(cid.c_str())) return -1;
    const rapidjson::Value& metrics = weekly[cid.c_str()];
    // A missing metric in an existing challenge entry is 0; a missing entry gave -1 above.
    return metrics.HasMember(name) ? metrics[name].GetInt() : 0;
}

std::string BlitzquizFixture::BoardOnServer(const std::string& id) {
    httplib::Client client("127.0.0.1", port);
    const auto reply =
        client.Post(("/mobile_controller/get_leader_board" + SignedQuery() + "&lb_id=" + id).c_str(), "",
                    "application/octet-stream");
    return reply ? reply->body : "";
}

int BlitzquizFixture::Downloads(const std::string& key) {
    int count = 0;
    for (const auto& call : server->GetReceived()) {
        // Each matching request adds one, repeats included. The key is encoded first because its
        // colon travels as %3A in the target.
        count += call.target.find("/drawings/") != std::string::npos &&
                 call.target.find(httplib::detail::encode_query_param(key)) != std::string::npos;
    }
    return count;
}

}  // namespace gametest
