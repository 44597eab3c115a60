// A drawing that completes a badge, from the sent-drawing popup to the badge's scene on the real
// screens, with its coin reward paid through the loopback game server whatever happens to the reply.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "2d/Label.h"
#include "BadgeCompletionController.h"
#include "BadgeCompletionScene.h"
#include "BadgeDictionary.h"
#include "CurrencyManager.h"
#include "LazyRequest.h"
#include "LocalizationManager.h"
#include "MainScreenFixture.h"
#include "RequestRecorder.h"
#include "StarburstView.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "WordListBuilder.h"
#include "YondelServer.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/view/panels/SentDrawingPopup.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/FileUtils.h"

namespace gametest {
namespace {

// The served catalogue's "Farmyard" badge and its reward: the server pays only its own catalogue's
// badges, at their rewards.
constexpr uint32_t kFarmBadge = 1;
constexpr int kFarmReward = 50;

cocos2d::Label* OwlFlowLabel(cocos2d::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<cocos2d::Label*>(node); label != nullptr && label->getString() == text)
        return label;
    for (cocos2d::Node* child : node->getChildren())
        if (cocos2d::Label* found = OwlFlowLabel(child, text)) return found;
    return nullptr;
}

class BadgeCompletionFlowTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        Board()->setController(GameboardModel::STATE_BADGE_COMPLETION, new BadgeCompletionController());
        ScreenManager::sharedManager()->registerScreen(ScreenID::BADGE_COMPLETION,
                                                       &BadgeCompletionScene::createScreen);
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
    }
    void TearDown() override {
        if (completion != nullptr) completion->release();
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        MainScreenFixture::TearDown();
    }

    // The English list as the server serves it, with badge 1, "Farmyard", of five words worth kFarmReward
    // coins; the player's earlier drawings were of its first four words (his user record counts them as
    // each is sent).
    void FarmyardBadge() {
        PlainList();
        BadgeDictionary::GetInstance()->Load();
        ASSERT_EQ(BadgeDictionary::GetInstance()->GetMap().count(kFarmBadge), 1u);
        ASSERT_EQ(BadgeDictionary::GetInstance()->GetMap().at(kFarmBadge).coinReward, kFarmReward);
        UserData* user = UserManager::GetInstance()->GetLocalUserData();
        ASSERT_NE(user, nullptr);
        for (const char* word : {"cow", "pig", "hen", "goat"}) user->RecordWordDrawn(word);
    }
    // The English list as it is built; its path.
    static std::string PlainList() {
        const std::string path = BadgeDictionary::GetBadgeFilePath();
        cocos2d::FileUtils::getInstance()->createDirectory(path.substr(0, path.rfind('/')));
        std::string error;
        EXPECT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
        return path;
    }
    // A later list without badge 1.
    static void ListWithoutTheBadge() {
        const std::string path = PlainList();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "DELETE FROM achievement_words WHERE achievement_id = 1;"
                               "DELETE FROM achievements WHERE id = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // The word choice takes the badge's last word, as it does when the player picks it, and the
    // player draws it.
    void TakeLastWord() {
        BadgeDictionary::GetInstance()->ClearPending();
        ASSERT_EQ(BadgeDictionary::GetInstance()->CheckForNewBadgePending("duck"),
                  static_cast<int>(kFarmBadge));
        Board()->setState(GameboardModel::STATE_DRAWING, false, true);
        Board()->setWord("duck");
        StoreCompletedBadge();
    }
    // A real send counts the word in the player's stored record, where the server finds the badge complete
    // that it pays; here only the server's copy gains it (its revision kept), so that the same badge can
    // be pending again on the device.
    void StoreCompletedBadge() {
        const long long me = static_cast<long long>(GameSettings::GetMobileUserID());
        httplib::Client client("127.0.0.1", port);
        const auto read = client.Get(("/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=" +
                                      std::to_string(me) + "%3Auser&session_id=" + GameSettings::GetSessionID())
                                         .c_str());
        rapidjson::Document record;
        record.Parse(read && read->has_header("blob-revision") ? read->body.c_str() : "{}");
        if (!record.IsObject()) record.SetObject();
        if (!record.HasMember("Badges") || !record["Badges"].IsObject())
            record.AddMember("Badges", rapidjson::Value(rapidjson::kObjectType), record.GetAllocator());
        record["Badges"].RemoveMember("1");
        record["Badges"].AddMember("1", 0x80 | 0x1F, record.GetAllocator());
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        record.Accept(writer);
        const long long revision =
            read && read->has_header("blob-revision") ? std::stoll(read->get_header_value("blob-revision")) : 1;
        server->PutBlob(std::to_string(me) + ":user", me, text.GetString(), revision);
    }
    // The drawing went out: the popup the turn shows, and a tap on its OK row through the window.
    void SendAndConfirm() {
        auto* popup = SentDrawingPopup::create();
        ASSERT_NE(popup, nullptr);
        scene()->addChild(popup, SentDrawingPopup::kZOrder, SentDrawingPopup::kTag);
        PumpFrames(12);
        cocos2d::Label* okay = OwlFlowLabel(popup, Text("drawing_sent_menu.okay"));
        ASSERT_NE(okay, nullptr);
        Tap(CentreOf(okay).x, CentreOf(okay).y);
    }
    // The badge's scene is up; it is kept to look at after it leaves.
    BadgeCompletionScene* Completion() {
        if (completion == nullptr) {
            completion = dynamic_cast<BadgeCompletionScene*>(TopScreen());
            if (completion != nullptr) completion->retain();
        }
        return completion;
    }
    // Until no call is out and none waits to go again; resends wait seconds of scripted frames.
    bool EconomySettled() {
        return PumpUntil(
            [] {
                return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0 &&
                       !CurrencyManager::GetInstance()->HasCallsOut();
            },
            60 * 120);
    }
    long long ServerCoins() {
        long long coins = -1;
        RequestRecorder balance;
        balance.onCallback = [&coins](YondelServerOp* op) {
            if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard"))
                coins = op->reply["gc_mqhr_hard"].GetInt64();
        };
        YondelServer::GetCurrencyBalance(&balance, nullptr);
        EXPECT_TRUE(PumpUntil([&balance] { return balance.seen.calls >= 1; }));
        return coins;
    }
    int RewardCalls() {
        int count = 0;
        for (const auto& call : server->GetReceived())
            count += call.target.find("mobile_controller/reward") != std::string::npos &&
                     call.target.find("reason=badge-unlocked") != std::string::npos;
        return count;
    }
    int ShownCoins() const {
        int count = 0;
        for (cocos2d::Node* child : completion->getCoinContainer()->getChildren())
            count += child->getName() == "acoin" && child->isVisible();
        return count;
    }

    BadgeCompletionScene* completion = nullptr;
};

TEST_F(BadgeCompletionFlowTest, TheSentPopupOpensTheCompletedBadgeAndItsCoinsArrive) {
    LogIn();
    FarmyardBadge();
    const long long before = ServerCoins();
    TakeLastWord();
    SendAndConfirm();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_BADGE_COMPLETION));
    ASSERT_TRUE(Settled());
    ASSERT_NE(Completion(), nullptr);
    EXPECT_EQ(Completion()->getNameLabel()->getString(), "Farmyard");
    const char* const words[] = {"duck", "cow", "pig", "hen", "goat"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Completion()->getWordLabel(i)->getString(), words[i]);
    EXPECT_EQ(LoggedCount("yon_qst", "got_badge"), 1);
    // After the five words (the footer at 6.5 s), five coins of ten hop in half a second apart, by 10 s.
    PumpFrames(10 * 60);
    EXPECT_EQ(ShownCoins(), kFarmReward / 10);
    ASSERT_TRUE(EconomySettled());
    EXPECT_EQ(ServerCoins(), before + kFarmReward);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), before + kFarmReward);
    Tap(40, 40);
    EXPECT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
}

struct ReplyFaultCase {
    const char* name;
    gameserver::FaultKind kind;
};

class BadgeRewardFaultTest : public BadgeCompletionFlowTest,
                             public ::testing::WithParamInterface<ReplyFaultCase> {};

// The reward's reply is lost, refused with 500 or cut: the coins are paid once and the balance shown
// is the server's. The same badge pending again, or one the list no longer holds, pays nothing.
TEST_P(BadgeRewardFaultTest, TheRewardIsPaidOnceAndTheBalanceShownIsTheServers) {
    LogIn();
    FarmyardBadge();
    const long long before = ServerCoins();
    server->ClearReceived();
    gameserver::Fault fault;
    fault.kind = GetParam().kind;
    fault.path = "mobile_controller/reward";
    server->GetFaults().Add(fault, 1);
    TakeLastWord();
    Board()->setState(GameboardModel::STATE_BADGE_COMPLETION, false, true);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(EconomySettled());
    EXPECT_EQ(ServerCoins(), before + kFarmReward);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), before + kFarmReward);
    const int calls = RewardCalls();
    EXPECT_GE(calls, 1);
    // Home, and the same badge pending again: shown, nothing asked for or paid.
    Board()->setState(GameboardModel::STATE_MAIN, false, true);
    ASSERT_TRUE(Settled());
    TakeLastWord();
    Board()->setState(GameboardModel::STATE_BADGE_COMPLETION, false, true);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(EconomySettled());
    EXPECT_EQ(RewardCalls(), calls);
    EXPECT_EQ(ServerCoins(), before + kFarmReward);
    // Pending again, then a new list arrives without the badge: unknown, nothing paid.
    Board()->setState(GameboardModel::STATE_MAIN, false, true);
    ASSERT_TRUE(Settled());
    TakeLastWord();
    ListWithoutTheBadge();
    BadgeDictionary::GetInstance()->Load();
    ASSERT_EQ(BadgeDictionary::GetInstance()->GetMap().count(kFarmBadge), 0u);
    Board()->setState(GameboardModel::STATE_BADGE_COMPLETION, false, true);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(EconomySettled());
    EXPECT_EQ(RewardCalls(), calls);
    EXPECT_EQ(ServerCoins(), before + kFarmReward);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), before + kFarmReward);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadgeRewardFaultTest,
    ::testing::Values(ReplyFaultCase{"ReplyDropped", gameserver::FaultKind::CarryOutThenDropReply},
                      ReplyFaultCase{"ConnectionDropped", gameserver::FaultKind::DropReply},
                      ReplyFaultCase{"Status500", gameserver::FaultKind::ServerError},
                      ReplyFaultCase{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError},
                      ReplyFaultCase{"Truncated", gameserver::FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<ReplyFaultCase>& info) { return std::string(info.param.name); });

// A tap at 1 s leads home: the pending badge is cleared, the coins are gone and the rays stand still,
// while the reward already asked for is paid.
TEST_F(BadgeCompletionFlowTest, LeavingAfterOneSecondClearsTheBadgeDropsTheCoinsAndStopsTheRays) {
    LogIn();
    FarmyardBadge();
    const long long before = ServerCoins();
    TakeLastWord();
    Board()->setState(GameboardModel::STATE_BADGE_COMPLETION, false, true);
    ASSERT_TRUE(Settled());
    ASSERT_NE(Completion(), nullptr);
    PumpFrames(60);
    EXPECT_GT(Completion()->getCoinContainer()->getChildrenCount(), 0);
    Tap(40, 40);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(BadgeDictionary::GetInstance()->GetPendingBadgeId(), -1);
    EXPECT_EQ(Completion()->getCoinContainer()->getChildrenCount(), 0);
    const float angle = Completion()->getStarburst()->getLines()[0].angle;
    PumpFrames(30);
    EXPECT_EQ(Completion()->getStarburst()->getLines()[0].angle, angle);
    ASSERT_TRUE(EconomySettled());
    EXPECT_EQ(ServerCoins(), before + kFarmReward);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), before + kFarmReward);
}

}  // namespace
}  // namespace gametest
