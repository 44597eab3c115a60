// Calls per second of the loopback game server, over the loopback interface: compare-and-store (one
// write transaction of the database file per call) against plain blob reads, from one client and from
// four at once, and from one client while another logs in without pause (a login hashes its password
// for a long while, which must not hold up the calls of others). The calls go the way the game sends
// them: through the game's own transport (a connection per call), with the session and a request id
// of their own. The same calls on kept-alive connections of the server library's client show what a
// reply costs once the connection stands. Goal: at least 1,000 compare-and-store calls per second.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameServer.h"
#include "Secrets.h"
#include "network/HttpAsynConnection.h"

namespace {

constexpr char kApp[] = "vellorymobile";
constexpr char kSecret[] = "Tq7RvLm2XcZe9KsPw3Hd";

// One server on a database file in a fresh folder, with one account, for the whole program.
class BenchServer {
public:
    BenchServer() {
        char folder[] = "/tmp/server-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        _folder = folder;
        gameserver::Options options;
        options.databasePath = _folder + "/server.db3";
        _server = std::make_unique<gameserver::GameServer>(options);
        _port = _server->Start();
        httplib::Client client("127.0.0.1", _port);
        const std::string query = std::string("?app_name=") + kApp + "&device_id=bench&signature=" +
                                  gameserver::Secrets::Signature(kApp, "bench", kSecret) +
                                  "&sku=paid&v=1&email_address=bench%40x.test";
        const auto reply = client.Get(("/mobile_controller/create_email_login" + query).c_str());
        rapidjson::Document login;
        login.Parse(reply ? reply->body.c_str() : "null");
        if (!login.IsObject() || !login.HasMember("session_id")) return;
        _session = login["session_id"].GetString();
        _user = login["user_id"].GetInt64();
        _login = "/mobile_controller/login" + query + "&password=" + login["password"].GetString();
    }
    ~BenchServer() {
        if (_server) _server->Stop();
        _server.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((_folder + "/server.db3" + suffix).c_str());
        rmdir(_folder.c_str());
    }

    bool Ready() const { return !_session.empty(); }
    const std::string& LoginTarget() const { return _login; }
    int Port() const { return _port; }
    std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // The query of a new blob of the account, made with the body "0" at revision 1.
    std::string NewBlob(httplib::Client& client) {
        const std::string blob = "?app_name=" + std::string(kApp) +
                                 "&sku=paid&v=1&key=" + std::to_string(_user) + "%3Abench_" +
                                 std::to_string(_next++) + "&bucket=&session_id=" + _session;
        const auto reply = client.Post(("/mobile_controller/blob/create" + blob).c_str(), "0", "text/plain");
        return reply && reply->body.find("\"success\":true") != std::string::npos ? blob : "";
    }

private:
    std::string _folder;
    std::unique_ptr<gameserver::GameServer> _server;
    int _port = -1;
    std::string _session;
    std::string _login;
    long long _user = 0;
    std::atomic<int> _next{0};
};

BenchServer& Server() {
    static BenchServer server;
    return server;
}

// Logs in again and again on a thread of its own while it exists.
class BusyLogins {
public:
    BusyLogins()
        : _thread([this] {
              httplib::Client client("127.0.0.1", Server().Port());
              while (!_stop) client.Get(Server().LoginTarget().c_str());
          }) {}
    ~BusyLogins() {
        _stop = true;
        _thread.join();
    }
    BusyLogins(const BusyLogins&) = delete;
    BusyLogins& operator=(const BusyLogins&) = delete;

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// One client's calls: through the game's transport, or on one kept-alive connection.
class BenchClient {
public:
    explicit BenchClient(bool keptAlive) : _keptAlive(keptAlive), _connection("127.0.0.1", Server().Port()) {
        _connection.set_keep_alive(true);
        _connection.set_tcp_nodelay(true);
    }

    // The reply's body, and its revision header (empty without one); false when no reply came.
    bool Call(const std::string& method, const std::string& target, const std::string& body,
              std::string& reply, std::string& revision) {
        return _keptAlive ? CallKeptAlive(method, target, body, reply, revision)
                          : CallAsTheGame(method, target, body, reply, revision);
    }
    httplib::Client& Connection() { return _connection; }

private:
    bool CallAsTheGame(const std::string& method, const std::string& target, const std::string& body,
                       std::string& reply, std::string& revision) {
        const std::vector<char> sent(body.begin(), body.end());
        cocos2d::network::HttpAsynConnection::Request request;
        request.method = method;
        request.url = Server().BaseURL() + target;
        request.body = &sent;
        cocos2d::network::HttpAsynConnection exchange;
        exchange.startRequest(request);
        if (exchange.hasConnError()) return false;
        reply.assign(exchange.responseData().begin(), exchange.responseData().end());
        revision.clear();
        for (const auto& [name, value] : exchange.responseHeader()) {
            if (name == "blob-revision") revision = value;
        }
        return true;
    }

    bool CallKeptAlive(const std::string& method, const std::string& target, const std::string& body,
                       std::string& reply, std::string& revision) {
        const auto result = method == "POST" ? _connection.Post(target.c_str(), body, "text/plain")
                                             : _connection.Get(target.c_str());
        if (!result) return false;
        reply = result->body;
        revision = result->get_header_value("blob-revision");
        return true;
    }

    bool _keptAlive;
    httplib::Client _connection;
};

std::atomic<long long> sNextRequestId{0};

void CompareAndStore(benchmark::State& state, bool keptAlive) {
    BenchClient client(keptAlive);
    const std::string blob = Server().Ready() ? Server().NewBlob(client.Connection()) : "";
    if (blob.empty()) return state.SkipWithError("no server");
    long long revision = 1;
    std::string reply;
    std::string header;
    for (auto _ : state) {
        // A request id of its own, as the game gives every call that changes state.
        const std::string target = "/mobile_controller/blob/cas" + blob +
                                   "&revision=" + std::to_string(revision) + "&request_id=bench-" +
                                   std::to_string(sNextRequestId++);
        if (!client.Call("POST", target, std::to_string(revision), reply, header) ||
            reply.find("\"success\":true") == std::string::npos) {
            return state.SkipWithError("compare-and-store failed");
        }
        ++revision;
    }
    state.SetItemsProcessed(state.iterations());
}

void Read(benchmark::State& state, bool keptAlive) {
    BenchClient client(keptAlive);
    const std::string blob = Server().Ready() ? Server().NewBlob(client.Connection()) : "";
    if (blob.empty()) return state.SkipWithError("no server");
    const std::string target = "/mobile_controller/blob/read" + blob;
    std::string reply;
    std::string revision;
    for (auto _ : state) {
        if (!client.Call("GET", target, "", reply, revision) || revision != "1")
            return state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CompareAndStore(benchmark::State& state) {
    CompareAndStore(state, false);
}

void BM_CompareAndStoreKeptAlive(benchmark::State& state) {
    CompareAndStore(state, true);
}

void BM_CompareAndStoreWhileLoggingIn(benchmark::State& state) {
    if (!Server().Ready()) return state.SkipWithError("no server");
    const BusyLogins logins;
    CompareAndStore(state, false);
}

void BM_Read(benchmark::State& state) {
    Read(state, false);
}

void BM_ReadKeptAlive(benchmark::State& state) {
    Read(state, true);
}

// Keeps every run's call rate so that the ratios can be printed after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) _rates[run.run_name.str()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        for (const char* way : {"", "KeptAlive"}) {
            for (const char* threads : {"threads:1", "threads:4"}) {
                const double store = Find(std::string("BM_CompareAndStore") + way + "/real_time/" + threads);
                const double read = Find(std::string("BM_Read") + way + "/real_time/" + threads);
                if (store <= 0 || read <= 0) continue;
                std::printf(
                    "%s %s: compare-and-store %.0f calls/s (goal >= 1000), reads %.0f calls/s, ratio %.2f\n",
                    *way ? "kept alive" : "as the game", threads, store, read, store / read);
            }
        }
        const double store = Find("BM_CompareAndStore/real_time/threads:1");
        const double beside = Find("BM_CompareAndStoreWhileLoggingIn/real_time");
        if (store > 0 && beside > 0) {
            std::printf("compare-and-store beside logins %.0f calls/s, ratio to alone %.2f\n", beside,
                        beside / store);
        }
    }

private:
    double Find(const std::string& name) const {
        const auto found = _rates.find(name);
        return found == _rates.end() ? -1 : found->second;
    }

    std::map<std::string, double> _rates;
};

}  // namespace

BENCHMARK(BM_CompareAndStore)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_CompareAndStoreKeptAlive)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_CompareAndStoreWhileLoggingIn)->UseRealTime();
BENCHMARK(BM_Read)->UseRealTime()->Threads(1)->Threads(4);
BENCHMARK(BM_ReadKeptAlive)->UseRealTime()->Threads(1)->Threads(4);

int main(int argc, char** argv) {
    cocos2d::network::HttpAsynConnection::initTransport();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
