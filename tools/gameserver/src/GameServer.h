#pragma once

#include <httplib.h>
// The resolver headers httplib brings in define DELETE.
#undef DELETE

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Call.h"
#include "Catalogue.h"
#include "Challenge.h"
#include "Faults.h"
#include "HttpServer.h"
#include "Reply.h"
#include "RequestLedger.h"
#include "RequestLog.h"
#include "SocialGraph.h"

namespace gameserver {

class Storage;
class ExperimentService;

struct Options {
    // ":memory:" keeps nothing after the server stops.
    std::string databasePath = ":memory:";
    std::string appName = "vellorymobile";
    std::string secret = "Tq7RvLm2XcZe9KsPw3Hd";
    // The key the game's local store stand-in signs its receipts with; a store purchase is credited
    // only with a receipt signed with it.
    std::string storeKey = "Wn4PcR8sLq2ZtK6yHd3M";
    // The key the video networks' reward callback ("adnetwork/reward") carries as its bearer token; the
    // game's stand-in video network sends the same. A callback without it is refused.
    std::string adNetworkKey = "Vd8KqT3mZr6WpL2sXn9B";
    // Seconds since the epoch; time() when empty.
    std::function<long long()> clock;
    // The "products" section of the post-login document; its bomb and colour packs are what coins buy.
    std::string products = Catalogue::DefaultProducts();
    // "getmore" or "discount" puts a sale of that kind into the post-login document; empty: none.
    std::string sale;
    // The one item that holds a player's bombs: packs and bomb rewards fill it.
    long long bombProductId = 100;
    // Inventory item ids start here, beyond 32 bits.
    long long firstInventoryItemId = (1LL << 32) + 1;
    // How long a call waits for another connection's hold on the database file; then it answers
    // "lock", which asks the client to make the call again.
    int busyTimeoutMilliseconds = 5000;
    // The longest wait for one read or one write on a connection, and for the next request on a
    // kept-alive connection.
    std::chrono::milliseconds ioTimeout{5000};
    // The longest time a request may take to arrive whole; a slower client is cut off.
    std::chrono::milliseconds requestArrivalLimit{10000};
    // Runs when a call starts work outside the call lock (password hashing), before that work; tests
    // make another call at that moment.
    std::function<void()> onUnlockedWork;
    // The loopback social network's test users as JSON text (SocialGraph::Load); empty: none, and
    // every social login is refused. A social login takes only a token the graph issued for its id.
    std::string socialGraph;
    // How many pool players get a copy of a spread drawing, and the heartbeat period the pool counts
    // a player alive by (twice it).
    int viralCopies = 1;
    int pulseRateSeconds = 120;
    // Whether a drawing sent in any game spreads; by default only those of random matches do.
    bool viralSpreadFromAnyGame = false;
    // The English list offers one hard word, which is the only word of badge 1 there: a player
    // completes that badge the first time he draws the word, when a scripted run chooses it.
    bool oneHardBadgeWord = false;
    // How long a player waits between two spreads, served to the game and kept by the server.
    long long viralSpreadCooldownSeconds = 60;
    // The weekly challenge of the post-login document; none switches the mode off. With one, score
    // reports, milestone claims and board rows follow it.
    std::optional<Challenge> challenge;
    // The pre-login document's "notifications" object as JSON text; empty: the bundled one.
    std::string notificationsJson;
    // A notifications object without a default news tray gets one: the generated banner served here,
    // opening the invite share.
    bool defaultNewsTray = false;
    // JSON members put first into that object, for the FAQ keys: "faq_url", "faq_urls" and
    // "faq_enable_locale_2" (e.g. R"("faq_url": "https://help.example/faq")"); empty: none.
    std::string faqMembers;
    // How long a token of the tracking web API stays valid.
    long long trackingTokenSeconds = 86400;
    // The events document (pre-login "events" and "json/events.json.gz") as JSON text; empty: the
    // bundled one.
    std::string eventsJson;
    // The starter-pack offer's settings ("starter_pack_data" of the notifications object) as JSON text,
    // unless that object names its own; empty: none. By default the offer is on in the free edition only.
    std::string starterPackData = R"({"enabled": 1, "enabled_paid_build": 0, "next_popup_time": 432000, )"
                                  R"("next_popup_turns": 15})";
};

// The URL form a call must come in: plain (application name), or signed (plus device id and
// signature); the login form is checked as the signed one. Files of the static configuration host
// are open to anyone.
enum class Form { Plain, Signed, Open };
enum class Method { Get, Post, Delete };

using Handler = std::function<Reply(Call&)>;

// The game server, both services under "mobile_controller/" on one address. Calls are handled one at
// a time, each in one transaction of the database file, except for work a handler runs unlocked
// (Call::Unlocked). Each call is one handler, added with AddCall.
class GameServer {
public:
    explicit GameServer(Options options = Options());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    void AddCall(const std::string& path, Method method, Form form, ReplyKind kind, Handler handler);
    // A GET (and HEAD) route answered as it stands, outside both services: for the static hosts.
    void AddRoute(const std::string& pattern, httplib::Server::Handler handler);

    // Listens on the address (port 0: one the system picks) on a thread of its own; returns the port,
    // or -1 when it cannot listen.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    // Serves on the calling thread until Stop.
    bool Listen(const std::string& host, int port);
    void Stop();
    // "http://host:port/": the base URL of both services.
    std::string BaseURL() const;

    const Options& GetOptions() const { return _options; }
    Faults& GetFaults() { return _faults; }
    // Every logged-in player must log in again: each session id is answered with "login" from now on.
    void EndAllSessions();
    SocialGraph& GetSocialGraph() { return _graph; }
    // False when Options::socialGraph held text that is not a graph document.
    bool SocialGraphLoaded() const { return _graphLoaded; }
    // Test set-up: a game account linked to the social id, as its first social login would make; 0 when
    // the id is linked already.
    long long AddSocialAccount(const std::string& socialId);
    // Test set-up: the player's coins, as a purchase or rewards long ago would have left them.
    void SetCoins(long long userId, long long coins);
    // Test set-up: bombs added to the player's inventory, as purchases long ago would have left them.
    void AddBombs(long long userId, long long bombs);
    // Test set-up: a blob of the empty bucket as its owner's game would have stored it.
    void PutBlob(const std::string& key, long long owner, const std::string& data, long long revision = 1);
    RequestLedger& GetRequestLedger() { return _requestLedger; }
    // The experiment service whose variants the game is served (AddExperimentCalls); null when none, and
    // every experiment is then at its variant 0.
    void SetExperiments(ExperimentService* experiments) { _experiments = experiments; }
    ExperimentService* GetExperiments() const { return _experiments; }
    // Notes the requests received from now on, up to the limit, for GetReceived; off until then.
    void RecordRequests(size_t limitBytes = kRecordLimitBytes);
    std::vector<Received> GetReceived();
    void ClearReceived();

    static constexpr size_t kRecordLimitBytes = 64 * 1024 * 1024;

private:
    void Serve(const std::string& path, Form form, ReplyKind kind, const Handler& handler,
               const httplib::Request& request, httplib::Response& response);
    Reply HandleOnce(const std::string& path, Form form, ReplyKind kind, const Handler& handler,
                     const httplib::Request& request, const std::function<void()>& hold);
    // The ledger's entry (user and request id) is kept with the call's work, in its transaction; a
    // call whose work was not stored keeps nothing (kept is false), so that a repeat carries it out.
    struct LedgerEntry {
        long long user = 0;
        std::string id;
        // False for calls whose replies carry a session, password or token: those stay in memory.
        bool inFile = true;
        // Money calls' replies are kept by age, the others among the user's newest.
        bool money = false;
        bool kept = false;
    };
    // Runs the call under the call lock, taking it unless the caller holds it already (held).
    Reply Handle(Form form, ReplyKind kind, const Handler& handler, const httplib::Request& request,
                 LedgerEntry* entry = nullptr, std::unique_lock<std::mutex> held = {});
    // The session's user, looked up in the storage's open call: the caller holds the call lock.
    long long UserOfSession(const std::multimap<std::string, std::string>& params);
    const char* CheckIdentity(Form form, const std::multimap<std::string, std::string>& params) const;
    long long Now() const;

    Options _options;
    std::unique_ptr<Storage> _storage;
    // Held by a call while it runs, but not through its unlocked work.
    std::mutex _callMutex;
    HttpServer _http;
    std::thread _thread;
    std::string _host;
    int _port = -1;
    Faults _faults;
    RequestLedger _requestLedger;
    RequestLog _received;
    SocialGraph _graph;
    bool _graphLoaded = true;
    std::atomic<ExperimentService*> _experiments{nullptr};
};

// The calls of the server, by family.
void AddTimeCalls(GameServer& server);
void AddAccountCalls(GameServer& server);
// The social logins: only with a token the graph issued for the social id.
void AddSocialLoginCalls(GameServer& server);
// The loopback social network under "graph/".
void AddGraphCalls(GameServer& server);
// The bucket that maps a social id (the key) to its game account (the owner).
extern const char kSocialIdentityBucket[];
void AddBlobCalls(GameServer& server);
void AddProfileCalls(GameServer& server);
void AddMatchmakingCalls(GameServer& server);
void AddCurrencyCalls(GameServer& server);
void AddLeaderboardCalls(GameServer& server);
// The static configuration host's files under its base path: the configuration documents of both
// editions and the word lists, gzip-compressed.
void AddConfigHostCalls(GameServer& server);
// The drawings content host under "drawings/": each stored drawing blob at its folder and key.
void AddDrawingHostCalls(GameServer& server);
// The video networks' reward callback: "adnetwork/reward".
void AddAdNetworkCalls(GameServer& server);
extern const char kDrawingsBasePath[];

}  // namespace gameserver
