/*
 * Provides the common ground for the reminder tests: a logged-in player, a connected device on a
 * scripted clock, and helpers to feed configuration, users, games and experiments. Other helpers
 * read back the three places where results appear: the device's pending list, the notification
 * database and the server's balance. Much of the state sits in singletons and static classes, so
 * SetUp puts it in a fixed order and TearDown waits for open requests before the base class takes
 * the server down.
 */
#pragma once

#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ConfigDocuments.h"
#include "ExperimentManager.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LocalNotificationInfo.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "NotificationDatabase.h"
#include "Notifications.h"
#include "RecordsServerFixture.h"
#include "Secrets.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "base/RandomHelper.h"
#include "game/model/GameData.h"
#include "platform/LocalNotificationService.h"
#include "platform/linux/FileUtilsLinux.h"

#include <unistd.h>

namespace gametest {

// Player A logged in on the loopback server with the server's bundled notifications configuration
// read, the device's notifications in A's writable folder, both clocks scripted (the device's moves
// with deviceNow) and the engine's random engine seeded.
class ReminderTest : public RecordsServerTest {
public:
    // Public because test files derive constants from it outside the class, such as the start of a
    // challenge.
    static constexpr long long T = kServerNow;

protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        // The lambda reads deviceNow at each call, so a test moves the clock by plain assignment.
        // It is set before the device is connected, so the device starts with the scripted time.
        YondelServer::SetClock([this] { return deviceNow; });
        // A fixed seed makes delays and message choices drawn from this engine repeat from run to
        // run.
        cocos2d::RandomHelper::getEngine().seed(64);
        GameSettings::SetAlertsEnabled(true);
        Notifications::ConnectDevice();
        LocalNotificationManager::Init();
        GameData::GetLinks().userData = [](uint64_t id) {
            return UserManager::GetInstance()->GetUserData(id);
        };
        Configure(gameserver::DefaultNotificationsDocument());
        // Read after the bundled document so that these values win. The two expiration spans are
        // 14 days each, in seconds.
        Configure(R"({"game_expiration_enabled": 1, "streak_expiration_enabled": 1,
            "game_expiration_notrandom": 1209600, "game_expiration_random": 1209600})");
    }

    void TearDown() override {
        // A reply that arrived after the base teardown would meet managers and a server that are
        // already gone.
        EXPECT_TRUE(AwaitIdle());
        RecordsServerTest::TearDown();
    }

    static void Configure(const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        // A failed assertion leaves this helper but not the calling test, which then goes on with
        // the former configuration.
        ASSERT_FALSE(document.HasParseError()) << json;
        // The document is local and ends with this call, so the manager has to copy what it wants
        // to keep.
        LocalNotificationManager::ParseNotificationJson(&document);
    }

    // User records as a login reply brings them: {"42": {"UserName": "Ann"}, ...}.
    static void AddUsers(const std::string& usersJson) {
        ServerBlob blob("login", "");
        blob.SetData(std::string("{\"users\":" + usersJson + "}"));
        UserManager::GetInstance()->LoadUserDataFromLoginResponse(&blob);
    }

    // The defaults describe a game where it is the local player's turn and the last move was made
    // an hour before T.
    struct Game {
        std::string key;
        unsigned long long opponent = 0;
        bool localTurn = true;
        int streak = 0;
        long long lastMove = T - 3600;
    };

    // The games as records and, in this order, as A's list.
    void AddGames(const std::vector<Game>& games) {
        std::string list = "{\"gamelist\":{\"revision\":0,\"value\":[";
        for (const Game& game : games) {
            // Player A is written first, so CurrentPlayer 1 means A's turn and 2 the opponent's.
            const std::string json = "{\"Players\":[{\"UserID\":" + std::to_string(userA) +
                                     "},{\"UserID\":" + std::to_string(game.opponent) +
                                     "}],\"CurrentPlayer\":" + (game.localTurn ? "1" : "2") +
                                     ",\"CurrentStreak\":" + std::to_string(game.streak) +
                                     ",\"LastMoveTime\":" + std::to_string(game.lastMove) + "}";
            rapidjson::Document record;
            record.Parse(json.c_str());
            auto* g = new GameData();
            g->SetGameKey(game.key);
            ServerBlob blob(game.key.c_str(), "");
            EXPECT_TRUE(g->ReadFromBlob(&blob, record)) << json;
            // The list manager receives the raw pointer, and nothing here deletes it.
            GameDataManager::GetInstance()->AddNewGameToList(g);
            // The list ends in an opening bracket just before its first entry, so later entries
            // get a comma in front.
            if (list.back() != '[') list += ",";
            list += "{\"ID\":\"" + game.key + "\",\"OpponentID\":" + std::to_string(game.opponent) + "}";
        }
        rapidjson::Document document;
        document.Parse((list + "]}}").c_str());
        GameListManager::GetInstance()->ParseLocalGameList(document);
    }

    // The English strings of the bundle the build made, beside the test program.
    void LoadBundleStrings() {
        auto* files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
        char program[4096] = {};
        // readlink writes no terminating zero, so the path is built from the returned length.
        const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
        ASSERT_GT(length, 0);
        const std::string path(program, static_cast<size_t>(length));
        // The text up to the last slash is kept, so /a/b/tests leads to /a/b/Resources.
        files->setResourceRootPath(path.substr(0, path.rfind('/') + 1) + "Resources");
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        // The root goes back to the test's own bundle, or later file lookups would read the built
        // resources.
        files->setResourceRootPath(bundle.path());
        ASSERT_EQ(LocalizationManager::GetInstance()->GetLanguageString("time.day"), "day");
    }

    static std::vector<cocos2d::LocalNotificationService::Notification> Pending() {
        return cocos2d::LocalNotificationService::getInstance()->pending();
    }

    // Names of the pending notifications that start with the prefix, sorted.
    static std::vector<std::string> PendingNames(const std::string& prefix = "") {
        std::vector<std::string> names;
        for (const auto& notification : Pending()) {
            // Searching backwards from position 0 can match just at the start, which makes this a
            // prefix test. An empty prefix accepts every name, and wc accepts the wch names too.
            if (notification.name.rfind(prefix, 0) == 0) names.push_back(notification.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static const cocos2d::LocalNotificationService::Notification* PendingNamed(const std::string& name) {
        // The copy is static so that the returned pointer outlives the call. The next call refills
        // it, so a pointer must not be kept across calls. An unknown name gives null.
        static std::vector<cocos2d::LocalNotificationService::Notification> kept;
        kept = Pending();
        for (const auto& notification : kept) {
            if (notification.name == name) return &notification;
        }
        return nullptr;
    }

    static std::vector<std::string> RowNames(const std::string& prefix = "") {
        std::vector<NotificationDatabaseRow*> rows;
        NotificationDatabase* database = LocalNotificationManager::GetDatabase();
        database->LoadAllNotificationsSync(&rows);
        std::vector<std::string> names;
        for (const auto* row : rows) {
            if (row->notificationId.rfind(prefix, 0) == 0) names.push_back(row->notificationId);
        }
        // The names are copied out before the rows are given back, as the pointers must not be
        // used afterwards.
        database->UnloadNotificationsSync(&rows);
        std::sort(names.begin(), names.end());
        return names;
    }

    // A row as a planning call of an earlier run left it.
    static void StoreRow(const std::string& name, long long fireTime, NotifyType type, long long rewardId,
                         long long window, const std::string& rewardMessage) {
        // Static because info holds a pointer to it, which stays valid after the return. It is
        // reset at each call so that nothing of an earlier row carries over.
        static LocalNotificationTemplate t;
        t = LocalNotificationTemplate();
        t.notificationType = type;
        t.hasReward = rewardId > 0;
        // An id of zero or below means no reward. Without the test a negative id would wrap to a
        // large unsigned number.
        t.rewardId = static_cast<uint32_t>(rewardId > 0 ? rewardId : 0);
        t.rewardExpireTime = static_cast<uint32_t>(window);
        LocalNotificationInfo info;
        info.notificationTemplate = &t;
        info.id = name;
        info.fireTime = fireTime;
        info.rewardMessage = rewardMessage;
        LocalNotificationManager::GetDatabase()->SaveNotificationSync(&info);
    }

    static void SetVariant(ExperimentManager::GameExperiments index, int variant) {
        // The defaults are restored first, so variants set by an earlier call do not linger beside
        // the new one.
        SetupDefaultExperiments();
        rapidjson::Document data;
        data.Parse(
            ("{\"" + _experiments[index] + "\":{\"variant\":" + std::to_string(variant) + "}}").c_str());
        ExperimentManager::getInstance()->parseRPOXCallResponse(data);
    }

    // The balance the server holds for A, asked as A's client would.
    long long ServerCoins() {
        httplib::Client client("127.0.0.1", port);
        const std::string query =
            "/mobile_controller/currency_balance?app_name=vellorymobile&device_id=iPhone9%2C1"
            "&signature=" +
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", "Tq2UdJd9GrAq3CuBo2Zq") +
            "&sku=paid&v=1&session_id=" + sessionA;
        const auto reply = client.Get(query.c_str());
        if (!reply) return -1;
        rapidjson::Document document;
        document.Parse(reply->body.c_str());
        return document.IsObject() && document.HasMember("gc_mqhr_hard") && document["gc_mqhr_hard"].IsInt64()
                   ? document["gc_mqhr_hard"].GetInt64()
                   : -1;
    }

    // In seconds, starting level with the server's time. Assigning it moves the device's clock but
    // delivers nothing until the scheduler runs.
    long long deviceNow = T;
};

}  // namespace gametest
