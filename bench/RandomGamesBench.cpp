// The local player's random games at login: 1,000 records from the login document, then a list of
// 10,000 entries reconciled with a normal game list of 1,000 (100 random games against opponents of
// normal games leave the list; the records of the unknown ones are asked for, a bounded number per
// list). The login does this before the main screen shows. Goal: within 100 ms.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "GameListManager.h"
#include "GameSettings.h"
#include "LoopbackPlayer.h"
#include "ServerBlobCache.h"
#include "UserManager.h"
#include "VGameListState.h"
#include "VirusGameManager.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace {

constexpr unsigned long long kStrangerBase = 8000000000ULL;
constexpr unsigned long long kFriendBase = 9000000000ULL;
constexpr int kListEntries = 10000;
constexpr int kRecords = 1000;
constexpr int kNormalGames = 1000;
constexpr int kAgainstFriends = 100;

class RandomGamesWorld : public LoopbackPlayer {
public:
    RandomGamesWorld() : LoopbackPlayer("random-games-bench", "random@x.test") {}
};

RandomGamesWorld& World() {
    static RandomGamesWorld world;
    return world;
}

std::string RandomKey(int i) {
    return std::to_string(kStrangerBase + i) + ":game_spread" + std::to_string(i);
}

// The random games' part of the login document: the records of the first 1,000 games and the list of
// all 10,000, the last 100 against opponents of normal games.
std::string RandomGamesText() {
    const std::string user = std::to_string(World().User());
    std::string records;
    for (int i = 0; i < kRecords; ++i) {
        if (i > 0) records += ",";
        records += "\"" + RandomKey(i) +
                   "\":{\"GameType\":1,\"CurrentPlayer\":2,\"CreationTime\":1700000000,"
                   "\"Players\":[{\"UserID\":" +
                   std::to_string(kStrangerBase + i) + "},{\"UserID\":" + user + "}]}";
    }
    std::string list;
    for (int i = 0; i < kListEntries; ++i) {
        const bool againstFriend = i >= kListEntries - kAgainstFriends;
        const unsigned long long opponent =
            againstFriend ? kFriendBase + i % kNormalGames : kStrangerBase + i;
        if (i > 0) list += ",";
        list += "{\"ID\":\"" + RandomKey(i) + "\",\"OpponentID\":" + std::to_string(opponent) +
                ",\"CreationTime\":1700000000,\"IsRandom\":false}";
    }
    return "\"vgames\":{" + records + "},\"vgamelist\":{\"revision\":1,\"value\":[" + list + "]}";
}

std::string NormalGamesText() {
    const std::string user = std::to_string(World().User());
    std::string list;
    for (int i = 0; i < kNormalGames; ++i) {
        if (i > 0) list += ",";
        list += "{\"ID\":\"" + user + ":game_friend" + std::to_string(i) +
                "\",\"OpponentID\":" + std::to_string(kFriendBase + i) +
                ",\"CreationTime\":1,\"IsRandom\":false}";
    }
    return "\"gamelist\":{\"revision\":1,\"value\":[" + list + "]}";
}

// Lets every request of the run be answered, so that the next run starts from quiet.
void DrainRandomGameRequests() {
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    for (int frame = 0; frame < 60 * 600 && WebRequest::anyPendingRequests(); ++frame) {
        scheduler->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void BM_ReconcileRandomGames(benchmark::State& state) {
    if (!World().Ready()) return state.SkipWithError("the loopback server did not start");
    rapidjson::Document document;
    document.Parse(("{" + NormalGamesText() + "," + RandomGamesText() + "}").c_str());
    VirusGameManager* viral = VirusGameManager::GetInstance();
    for (auto _ : state) {
        state.PauseTiming();
        DrainRandomGameRequests();
        viral->Reset();
        UserManager::GetInstance()->Reset();
        GameListManager::GetInstance()->Clear();
        GameListManager::GetInstance()->ParseLocalGameList(document);
        state.ResumeTiming();
        viral->LoadVGameData(document);
        viral->LoadVGameList(World().User(), &document);
        state.PauseTiming();
        const VGameListState* list = viral->GetLocalVGameList();
        const size_t kept = kListEntries - kAgainstFriends;
        if (list == nullptr || list->Size() != kept) {
            std::fprintf(stderr, "listed %zu of %zu\n", list == nullptr ? 0 : list->Size(), kept);
            state.SkipWithError("the list was not reconciled");
            break;
        }
        state.ResumeTiming();
    }
    DrainRandomGameRequests();
    viral->Reset();
    state.SetItemsProcessed(state.iterations() * kListEntries);
}

}  // namespace

BENCHMARK(BM_ReconcileRandomGames)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
