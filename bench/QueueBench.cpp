// Running the local player's command queue: 1,000 and 4,000 "add_game" lines against a game list of
// 1,000 entries, and 1,000 lines against 10,000 entries. Each line adds a game to the list; the list
// is written to disk and stored once for the whole run, and only then are the lines kept on disk as
// run (so that a run that ends first runs them again rather than losing their games). A run used to copy
// what it had run after every line and to store the whole list after every game, so its cost grew
// with the square of the lines and with the list's length. Goal: four times the lines, or ten times
// the list, cost at most five times as much.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "CommandManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LoopbackPlayer.h"
#include "ServerBlobCache.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace {

constexpr unsigned long long kOpponentBase = 7000000000ULL;

// The account's command queue starts empty on the server, as a new player's does.
class QueueBenchWorld : public LoopbackPlayer {
public:
    QueueBenchWorld() : LoopbackPlayer("queue-bench", "queue@x.test") {
        if (!Ready()) return;
        httplib::Client client("127.0.0.1", Port());
        const std::string queue = "/mobile_controller/blob/create?app_name=" + std::string(kApp) +
                                  "&sku=paid&v=1&key=" + std::to_string(User()) +
                                  "%3Acommandqueue&bucket=&permission=everyone&session_id=" + Session();
        client.Post(queue.c_str(), "\n", "text/plain");
    }
};

QueueBenchWorld& World() {
    static QueueBenchWorld world;
    return world;
}

// The login document's queue of that many "add_game" lines, and game list of that many entries.
rapidjson::Document LoginDocument(int lines, int entries, int round) {
    const std::string user = std::to_string(World().User());
    std::string queue = "\n";
    for (int i = 0; i < lines; ++i) {
        queue += "{\"Type\":\"add_game\",\"GameID\":\"" + std::to_string(kOpponentBase + i) + ":game_r" +
                 std::to_string(round) + "n" + std::to_string(i) +
                 "\",\"GameType\":0,\"SourceUserID\":" + std::to_string(kOpponentBase + i) +
                 ",\"IsFromRandomQueue\":false}\n";
    }
    std::string list = "[";
    for (int i = 0; i < entries; ++i) {
        if (i > 0) list += ",";
        list += "{\"ID\":\"" + user + ":game_listed" + std::to_string(i) +
                "\",\"OpponentID\":" + std::to_string(kOpponentBase * 2 + i) +
                ",\"CreationTime\":1,\"IsRandom\":false}";
    }
    list += "]";
    const std::string text = "{\"gamelist\":{\"revision\":1,\"value\":" + list + "},\"commandqueue\":{\"" +
                             user + "\":{\"revision\":" + std::to_string(round + 1) + ",\"value\":" + "\"" +
                             [&queue] {
                                 std::string escaped;
                                 for (const char c : queue) {
                                     if (c == '\n') {
                                         escaped += "\\n";
                                     } else if (c == '"') {
                                         escaped += "\\\"";
                                     } else {
                                         escaped += c;
                                     }
                                 }
                                 return escaped;
                             }() +
                             "\"}}}";
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

// Lets every request of the run be answered, so that the next run starts from quiet.
void Drain() {
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    for (int frame = 0; frame < 60 * 600 && WebRequest::anyPendingRequests(); ++frame) {
        scheduler->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void BM_RunQueue(benchmark::State& state) {
    if (!World().Ready()) return state.SkipWithError("the loopback server did not start");
    const int lines = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Drain();
        GameDataManager::GetInstance()->Clear();
        GameListManager::GetInstance()->Clear();
        CommandManager::GetInstance()->Clear();
        // Each round is a device of its own: a list the last round left unstored is not resumed.
        ServerBlobCache::GetInstance()->Clear();
        const rapidjson::Document document = LoginDocument(lines, entries, round++);
        GameListManager::GetInstance()->ParseLocalGameList(document);
        state.ResumeTiming();
        CommandManager::GetInstance()->RefreshQueue(document);
        state.PauseTiming();
        const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
        if (list == nullptr || list->Size() != static_cast<size_t>(lines + entries)) {
            std::fprintf(stderr, "listed %zu of %d\n", list == nullptr ? 0 : list->Size(), lines + entries);
            state.SkipWithError("the run did not add every game");
            break;
        }
        state.ResumeTiming();
    }
    Drain();
    state.SetItemsProcessed(state.iterations() * lines);
}

class QueueRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            _seconds[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        Print("BM_RunQueue/4000/1000/iterations:3", "4,000 lines against 1,000", "linear: 4, quadratic: 16");
        Print("BM_RunQueue/1000/10000/iterations:3", "a list of 10,000 entries against 1,000",
              "independent of the list: 1");
    }

private:
    void Print(const char* large, const char* what, const char* scale) const {
        const auto small = _seconds.find("BM_RunQueue/1000/1000/iterations:3");
        const auto big = _seconds.find(large);
        if (small == _seconds.end() || big == _seconds.end() || small->second <= 0) return;
        std::printf("%s: %.2f times as long (%s; goal at most 5)\n", what, big->second / small->second,
                    scale);
    }

    std::map<std::string, double> _seconds;
};

}  // namespace

BENCHMARK(BM_RunQueue)
    ->Args({1000, 1000})
    ->Args({4000, 1000})
    ->Args({1000, 10000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QueueRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
