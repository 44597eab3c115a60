// The two planning passes a player meets most: the return to the game over a store of 1,000 planned
// notifications (each due one is removed and cancelled on the device), and the nudges planned again for
// 60 your-turn games. Goal: each well under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LocalNotificationInfo.h"
#include "LocalNotificationManager.h"
#include "NotificationDatabase.h"
#include "Notifications.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "game/model/GameData.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"

namespace {

// Every due or not-due decision hangs on this fixed second, never on the wall clock. It stays
// below 2147483647 even with a day added, so the cast to int in SetUpGame loses nothing.
constexpr long long kNow = 2000000000;
constexpr unsigned long long kPlayer = 1000;

// The device answers ("ios") come from an application object.
class BenchApplication : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Both benchmarks call this first, and the library may enter a benchmark function several times
// while it settles on an iteration count, so the flag keeps the one-time setup from running again.
void SetUpGame() {
    static bool done = false;
    if (done) return;
    done = true;
    static BenchApplication app;
    // mkdtemp overwrites the XXXXXX in place, so this must be a writable array. Being static also
    // lets the captureless exit handler still reach the final name.
    static char folder[] = "/tmp/notification_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    // The stores live only as long as the run.
    std::atexit([] { std::filesystem::remove_all(folder); });
    // Set before the Init calls below, so that files they place under the writable path land in
    // the temporary folder.
    cocos2d::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
    YondelServer::SetClock([] { return kNow; });
    YondelServer::SetServerTime(static_cast<int>(kNow));
    GameSettings::Init();
    GameSettings::SetMobileUserID(kPlayer);
    GameSettings::SetAlertsEnabled(true);
    Notifications::ConnectDevice();
    LocalNotificationManager::Init();
    GameData::GetLinks().userData = [](uint64_t id) { return UserManager::GetInstance()->GetUserData(id); };
}

void Configure(const char* json) {
    rapidjson::Document document;
    document.Parse(json);
    LocalNotificationManager::ParseNotificationJson(&document);
}

// OnResume uses up the due rows, so each iteration writes all 1,000 again with the timer paused.
// Row 0 fires at kNow - 60 and is due, row 1 at kNow + 3600 and is not, which leaves 500 due rows
// per timed call.
void BM_ResumeOver1000Rows(benchmark::State& state) {
    SetUpGame();
    // Static because each info carries this template's address.
    static LocalNotificationTemplate daily;
    daily.notificationType = NOTIFY_DAILY;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) {
            LocalNotificationInfo info;
            info.notificationTemplate = &daily;
            info.id = "daily_0_" + std::to_string(i);
            // Every other one is due.
            info.fireTime = i % 2 == 0 ? kNow - 60 : kNow + 3600;
            LocalNotificationManager::GetDatabase()->SaveNotificationSync(&info);
        }
        state.ResumeTiming();
        LocalNotificationManager::OnResume();
    }
    LocalNotificationManager::DisableNotifications();
}

void BM_NudgesFor60Games(benchmark::State& state) {
    SetUpGame();
    // Two times per game: 60 games give the 120 planned nudges that the check after the loop
    // expects.
    Configure(R"({"notification_templates": {"auto_nudge": {"times": [3600, 86400], "cap": 1000,
        "message": {"en": "[user_name] waits&&Your turn with [user_name]"}}}})");
    // Both texts stay open while the loop appends to them and are closed just before parsing. For
    // i = 0 the opponent is 5000 and the key "1000:game_5000", which the list entry and the game
    // share.
    std::string users = "{\"users\":{";
    std::string list = "{\"gamelist\":{\"revision\":0,\"value\":[";
    for (int i = 0; i < 60; ++i) {
        const std::string opponent = std::to_string(5000 + i);
        const std::string key = std::to_string(kPlayer) + ":game_" + opponent;
        users += std::string(i ? "," : "") + "\"" + opponent + "\":{\"UserID\":" + opponent +
                 ",\"UserName\":\"player" + opponent + "\"}";
        list += std::string(i ? "," : "") + "{\"ID\":\"" + key + "\",\"OpponentID\":" + opponent + "}";
        rapidjson::Document record;
        // Player 1 is the local player, so the turn is theirs. The last move lies 60 seconds back,
        // well short of the first nudge time of 3600.
        record.Parse(("{\"Players\":[{\"UserID\":" + std::to_string(kPlayer) + "},{\"UserID\":" + opponent +
                      "}],\"CurrentPlayer\":1,\"LastMoveTime\":" + std::to_string(kNow - 60) + "}")
                         .c_str());
        // Handed over as a raw pointer and not deleted here.
        auto* game = new GameData();
        game->SetGameKey(key);
        ServerBlob blob(key.c_str(), "");
        game->ReadFromBlob(&blob, record);
        GameDataManager::GetInstance()->AddNewGameToList(game);
    }
    ServerBlob login("login", "");
    login.SetData(users + "}}");
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&login);
    rapidjson::Document document;
    document.Parse((list + "]}}").c_str());
    GameListManager::GetInstance()->ParseLocalGameList(document);
    // Only the planning is timed; games, users and list are built once before it. Planning again
    // must replace the earlier nudges, since the count has to be 120 after any number of
    // iterations.
    for (auto _ : state) LocalNotificationManager::ScheduleAutoNudgeNotification(true);
    // Keeps a run that planned too little, and so looked fast, from being reported as a result.
    if (LocalNotificationManager::GetDatabase()->GetNotifyTypeCountSync(NOTIFY_AUTO_NUDGE) != 120) {
        state.SkipWithError("the nudges of 60 games were not all planned");
    }
}

BENCHMARK(BM_ResumeOver1000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NudgesFor60Games)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
