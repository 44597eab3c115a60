// The special event against the loopback server: made available by its rules, its challenges guessed on
// the timed board, its words counted from sent drawings, each part paid once whatever the server's
// faults, and the player's progress the same in memory, on the server and after the blob is read back.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "BlitzquizFixture.h"
#include "ChallengeMenuUpdateEvent.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "KDEventsManager.h"
#include "KDQuestEventsData.h"
#include "LocalNotificationManager.h"
#include "LogoutEvent.h"
#include "NotificationDatabase.h"
#include "NotificationDatabaseRow.h"
#include "Notifications.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "platform/Application.h"

namespace gametest {
namespace {

using gameserver::Fault;
using gameserver::FaultKind;

// Three challenges of three of the weekly challenge's drawings, paying 1, 2 and 3 coins each.
std::string EventDocument(int id) {
    std::string challenges;
    for (int c = 0; c < 3; ++c) {
        std::string drawings;
        for (int d = 0; d < 3; ++d) {
            drawings += (d > 0 ? "," : "") + std::string("{\"k\":\"") +
                        BlitzquizFixture::DrawingKey(c * 3 + d + 1) + "\",\"c\":" + std::to_string(d + 1) +
                        "}";
        }
        challenges += (c > 0 ? "," : "") + std::string("{\"ID\":") + std::to_string(c + 1) +
                      ",\"ads_e\":5,\"name\":\"Part\",\"drawings\":[" + drawings + "]}";
    }
    return "{\"ID\":" + std::to_string(id) + ",\"challenges\":[" + challenges +
           "],\"event\":{\"name\":\"Spring Sketch\"},\"words_completion\":3,"
           "\"rewards\":{\"draw\":2,\"challenges\":3}}";
}

// The phone the game runs as: the event's rules allow it on iOS.
class EventPhone : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class SpecialEventRunTest : public BlitzquizFixture {
protected:
    void Configure(gameserver::Options& options) override {
        BlitzquizFixture::Configure(options);
        options.eventsJson = EventDocument(1);
    }
    void SetUp() override {
        phone = std::make_unique<EventPhone>();
        BlitzquizFixture::SetUp();
        EventManager::GetInstance()->RegisterForEvent(this, &SpecialEventRunTest::OnMenuUpdate);
        Notifications::ConnectDevice();
        LocalNotificationManager::Init();
        // As the home screen's next showing does, now that the player's feature blob is in.
        ASSERT_NE(Record(), nullptr);
        KDEventsManager::EnableEventIfRequirementsMet();
        ASSERT_TRUE(AwaitIdle());
    }
    void TearDown() override {
        EventManager::GetInstance()->UnRegisterForEvent(this, &SpecialEventRunTest::OnMenuUpdate);
        BlitzquizFixture::TearDown();
        KDEventsManager::Reset();
        phone.reset();
    }

public:
    void OnMenuUpdate(ChallengeMenuUpdateEvent*) { ++menuUpdates; }

protected:
    static KDQuestEventsData* Record() { return KDEventsManager::GetKDQuestEventsData(); }
    static std::string RecordText() {
        KDQuestEventsData* record = Record();
        if (record == nullptr) return "";
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        record->WriteToJSON(writer);
        writer.EndObject();
        return buffer.GetString();
    }
    std::string FeatureKey() const { return std::to_string(account.userId) + ":incfeature"; }
    // The "Events" record in the feature blob the server holds.
    std::string ServerEventsText() {
        rapidjson::Document blob;
        blob.Parse(ServerRecord(FeatureKey()).c_str());
        if (!blob.IsArray()) return "";
        for (const auto& entry : blob.GetArray()) {
            if (entry.IsObject() && entry.HasMember("FeatureID") && entry["FeatureID"] == "Events")
                return entry["Data"].GetString();
        }
        return "";
    }
    static std::vector<std::string> Reminders() {
        std::vector<NotificationDatabaseRow*> rows;
        LocalNotificationManager::GetDatabase()->LoadSomeNotificationsSync(&rows, "KDEvents%");
        std::vector<std::string> names;
        for (const auto* row : rows)
            names.push_back(row->notificationId + "@" + std::to_string(row->timeToFire));
        LocalNotificationManager::GetDatabase()->UnloadNotificationsSync(&rows);
        std::sort(names.begin(), names.end());
        return names;
    }
    static KDEventChallengeItem Challenge(int id) {
        for (const KDEventChallengeItem& item : KDEventsManager::GetChallengeItems())
            if (item.id == id) return item;
        return KDEventChallengeItem();
    }
    // Guesses the challenge's drawings from the next unguessed one to its last.
    void PlayChallenge(int id) {
        const size_t shown = shownWords.size();
        KDEventsManager::SetRunningChallenge(Challenge(id));
        KDEventsManager::LoadNextDrawing();
        ASSERT_TRUE(PumpUntil([&] { return shownWords.size() > shown; }));
        while (!Over()) {
            RunJobs();
            ASSERT_TRUE(AwaitIdle());
            const size_t before = shownWords.size();
            Solve(2);
            ASSERT_TRUE(AwaitIdle());
            Next();
            if (Over()) break;
            ASSERT_TRUE(PumpUntil([&] { return shownWords.size() > before; }));
        }
        ASSERT_TRUE(AwaitIdle());
    }
    // The running challenge was completed, or played again to its end.
    static bool Over() {
        return KDEventsManager::_KDEventsRunningChallenge.completed ||
               KDEventsManager::_KDEventsRunningChallengeDrawingIndex >=
                   KDEventsManager::_KDEventsRunningChallenge.drawingCount;
    }
    static int Coins() { return CurrencyManager::GetInstance()->getCoinCount(); }
    static int Bombs() { return CurrencyManager::GetInstance()->getBombCount(); }
    static int ResultKind() { return Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ)->kind; }

    int menuUpdates = 0;
    std::unique_ptr<EventPhone> phone;
};

// A new event waits for the player's turns to reach its threshold; then its first challenge opens and
// both reminders are planned a day and three days ahead.
TEST_F(SpecialEventRunTest, AnEventOpensAtTheTurnThresholdWithItsTwoReminders) {
    ASSERT_TRUE(KDEventsManager::IsEventsEnabled()) << "thresholds of 0 open the served event at once";
    rapidjson::Document next;
    next.Parse(EventDocument(2).c_str());
    KDEventsManager::ParseKDEventsJson(next);
    ASSERT_FALSE(KDEventsManager::IsEventsEnabled());
    GameConstants::SetMinDrawingsForQuestEnable_V2(3);
    GameConstants::SetMinGussesForQuestEnable_V2(1000);
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    user->SetTurnCounter(2);
    menuUpdates = 0;
    LocalNotificationManager::UnscheduleKDEventNotStartedNotification();
    LocalNotificationManager::UnscheduleKDEventNotCompletedNotification();
    KDEventsManager::EnableEventIfRequirementsMet();
    EXPECT_FALSE(KDEventsManager::IsEventsEnabled());
    EXPECT_TRUE(Reminders().empty());
    EXPECT_EQ(menuUpdates, 0);

    user->SetTurnCounter(3);
    KDEventsManager::EnableEventIfRequirementsMet();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(KDEventsManager::IsEventsEnabled());
    EXPECT_TRUE(KDEventsManager::IsChallengUnlocked(1));
    EXPECT_FALSE(KDEventsManager::IsChallengUnlocked(2));
    EXPECT_EQ(menuUpdates, 1);
    const long long now = YondelServer::GetNow();
    EXPECT_EQ(Reminders(),
              (std::vector<std::string>{"KDEvents_NotifyNotCompleted@" + std::to_string(now + 259200),
                                        "KDEvents_NotifyNotStart@" + std::to_string(now + 86400)}));
    EXPECT_EQ(LoggedCount("flows", "2", "available"), 1);
    EXPECT_EQ(ServerEventsText(), RecordText());
    EXPECT_NE(RecordText().find("\"EventID\":2"), std::string::npos) << RecordText();
}

struct PartFaultCase {
    const char* name;
    const char* path;
    bool featureBlob;
    FaultKind kind;
};

class SpecialEventFaultTest : public SpecialEventRunTest,
                              public ::testing::WithParamInterface<PartFaultCase> {};

// Challenge 1 opens challenge 2 and drops the not-started reminder; the last drawing of challenge 3
// completes "Challenges" and pays its 3 bombs once, whichever call the fault cuts short.
TEST_P(SpecialEventFaultTest, TheChallengesPartPaysItsBombsOnceAndTheServerHoldsTheProgress) {
    ASSERT_TRUE(KDEventsManager::IsEventsEnabled());
    const int coins = Coins();
    const int bombs = Bombs();
    PlayChallenge(1);
    EXPECT_TRUE(KDEventsManager::IsChallengCompleted(1));
    EXPECT_TRUE(KDEventsManager::IsChallengUnlocked(2));
    EXPECT_EQ(ResultKind(), 3);
    EXPECT_EQ(Reminders().size(), 1u) << "only the not-completed reminder is left";
    PlayChallenge(2);
    server->GetFaults().Add(
        Fault{GetParam().kind, 0, nullptr, GetParam().path, GetParam().featureBlob ? FeatureKey() : ""});
    PlayChallenge(3);
    ASSERT_TRUE(PumpUntil([&] { return BombsOnServer() == bombs + 3 && Bombs() == bombs + 3; }, 60 * 120));
    PumpFrames(60 * 8);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Bombs(), bombs + 3);
    EXPECT_EQ(BombsOnServer(), bombs + 3);
    EXPECT_EQ(Coins(), coins + 3 * (1 + 2 + 3));
    EXPECT_EQ(CoinsOnServer(), Coins());
    EXPECT_TRUE(KDEventsManager::IsEventTypeCompleted(KDEventsManager::kChallenges));
    EXPECT_EQ(ResultKind(), 4);
    EXPECT_EQ(ServerEventsText(), RecordText());

    // Playing the last challenge again pays nothing more.
    PlayChallenge(3);
    PumpFrames(60);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(BombsOnServer(), bombs + 3);
    EXPECT_EQ(CoinsOnServer(), coins + 18);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SpecialEventFaultTest,
    ::testing::Values(
        PartFaultCase{"None", "no/call/takes/it", false, FaultKind::Delay},
        PartFaultCase{"BombsCarriedOutThenDropped", "mobile_controller/incBombs", false,
                      FaultKind::CarryOutThenDropReply},
        PartFaultCase{"BombsServerError", "mobile_controller/incBombs", false, FaultKind::ServerError},
        PartFaultCase{"BombsTruncated", "mobile_controller/incBombs", false, FaultKind::TruncateBody},
        PartFaultCase{"BlobCarriedOutThenDropped", "mobile_controller/blob/cas", true,
                      FaultKind::CarryOutThenDropReply},
        PartFaultCase{"BlobServerError", "mobile_controller/blob/cas", true, FaultKind::ServerError},
        PartFaultCase{"BlobTruncated", "mobile_controller/blob/cas", true, FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<PartFaultCase>& info) { return info.param.name; });

// The third event word drawn completes "Words"; after the sent-drawing popup its 2 bombs are paid once,
// and a fourth word completes nothing again.
TEST_F(SpecialEventRunTest, TheThirdEventWordCompletesTheWordsPartWhichPaysOnce) {
    const int bombs = Bombs();
    KDEventsManager::AddWordDrawn(-1);
    EXPECT_EQ(KDEventsManager::GetWordsDrawnCount(), 0);
    for (int word = 1; word <= 3; ++word) {
        EXPECT_FALSE(KDEventsManager::IsEventTypeCompleted(KDEventsManager::kWords));
        KDEventsManager::_KDEvent_Drawing_ID = word;
        KDEventsManager::AddWordDrawn(word);
    }
    EXPECT_TRUE(KDEventsManager::IsEventTypeCompleted(KDEventsManager::kWords));
    // What the sent-drawing popup does after the drawing that completed the part.
    const int reward = KDEventsManager::TakeWordsReward();
    EXPECT_EQ(reward, 2);
    EXPECT_EQ(KDEventsManager::_KDEvent_Drawing_ID, -1);
    KDEventsManager::PayWordsReward(reward);
    EXPECT_EQ(ResultKind(), 4);
    KDEventsManager::_KDEvent_Drawing_ID = 4;
    KDEventsManager::AddWordDrawn(4);
    EXPECT_EQ(KDEventsManager::GetWordsDrawnCount(), 4);
    EXPECT_EQ(KDEventsManager::TakeWordsReward(), 0);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(ServerEventsText(), RecordText());
    EXPECT_EQ(LoggedCount("draw_event", "1", "event_completed"), 1);
    EXPECT_EQ(BombsOnServer(), bombs + 2);
    EXPECT_EQ(Bombs(), bombs + 2);
}

// The end passing closes the event without touching the record; a restart of the server and a read of
// the blob back bring the same progress and flags.
TEST_F(SpecialEventRunTest, ProgressSurvivesARestartAndABlobReadBack) {
    PlayChallenge(1);
    for (int word = 1; word <= 3; ++word) KDEventsManager::AddWordDrawn(word);
    ASSERT_TRUE(AwaitIdle());
    const std::string before = RecordText();
    RestartServer();
    IncrementalFeatureManager::GetInstance()->Clear();
    IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
    ASSERT_TRUE(PumpUntil([] { return Record() != nullptr; }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RecordText(), before);
    EXPECT_TRUE(KDEventsManager::IsEventTypeCompleted(KDEventsManager::kWords));
    EXPECT_TRUE(KDEventsManager::IsChallengUnlocked(2));
    EXPECT_EQ(KDEventsManager::GetCompletedGuessCountForChallenge(1), 3);

    GameConstants::SetQuestEndTime(YondelServer::GetNow() - 1);
    EXPECT_FALSE(KDEventsManager::IsEventsEnabled());
    EXPECT_EQ(RecordText(), before);
}

// With both parts done the not-completed reminder goes; the not-started one went with the first drawing.
TEST_F(SpecialEventRunTest, BothPartsDoneDropTheNotCompletedReminder) {
    ASSERT_EQ(Reminders().size(), 2u);
    for (int word = 1; word <= 3; ++word) KDEventsManager::AddWordDrawn(word);
    PlayChallenge(1);
    PlayChallenge(2);
    ASSERT_EQ(Reminders().size(), 1u);
    PlayChallenge(3);
    EXPECT_TRUE(KDEventsManager::IsEventTypeCompleted(KDEventsManager::kWords));
    EXPECT_TRUE(KDEventsManager::IsEventTypeCompleted(KDEventsManager::kChallenges));
    EXPECT_TRUE(Reminders().empty());
    EXPECT_EQ(LoggedCount("blitz_q_event", "1", "event_completed"), 1);
}

// Handlers may read the document again while the event is being enabled, and a logout may clear the
// player's blob inside its own event: nothing is counted for a player who is gone.
class EventReentryTest : public SpecialEventRunTest {
public:
    void ReparseOnUpdate(ChallengeMenuUpdateEvent*) {
        rapidjson::Document document;
        document.Parse(EventDocument(3).c_str());
        KDEventsManager::ParseKDEventsJson(document);
    }
    void ClearOnLogout(LogoutEvent*) { IncrementalFeatureManager::GetInstance()->Clear(); }
};

TEST_F(EventReentryTest, AReadInsideTheUpdateAndAClearInsideTheLogoutAreSafe) {
    EventManager::GetInstance()->RegisterForEvent(static_cast<EventReentryTest*>(this),
                                                  &EventReentryTest::ReparseOnUpdate);
    rapidjson::Document next;
    next.Parse(EventDocument(2).c_str());
    KDEventsManager::ParseKDEventsJson(next);
    KDEventsManager::EnableEvents();
    EventManager::GetInstance()->UnRegisterForEvent(static_cast<EventReentryTest*>(this),
                                                    &EventReentryTest::ReparseOnUpdate);
    EXPECT_EQ(KDEventsManager::_KDEventID, 3);
    EXPECT_EQ(KDEventsManager::GetChallengeItems().size(), 3u);
    ASSERT_TRUE(AwaitIdle());

    KDEventsManager::SetRunningChallenge(Challenge(1));
    EventManager::GetInstance()->RegisterForEvent(static_cast<EventReentryTest*>(this),
                                                  &EventReentryTest::ClearOnLogout);
    LogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    EventManager::GetInstance()->UnRegisterForEvent(static_cast<EventReentryTest*>(this),
                                                    &EventReentryTest::ClearOnLogout);
    EXPECT_EQ(Record(), nullptr);
    KDEventsManager::IncrementProgressForEventChallenge(-1, 1, 1);
    KDEventsManager::AddWordDrawn(5);
    EXPECT_FALSE(KDEventsManager::IsEventsEnabled());
    EXPECT_EQ(KDEventsManager::GetCompletedGuessCountForChallenge(1), 0);
    PumpFrames(60);
}

}  // namespace
}  // namespace gametest
