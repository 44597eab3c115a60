// Purchases with coins and reward grants against the loopback game server, in a running scene with
// the bundle's art: what the server holds, what the player is shown, and that a call under any fault
// is applied once and ends with the counts shown equal to the server's.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "ColorBoughtEvent.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "EconomyOutbox.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "LazyRequest.h"
#include "PlatformStore.h"
#include "ServerOpsFixture.h"
#include "RequestRecorder.h"
#include "SoundManager.h"
#include "Spinner.h"
#include "StoreFixture.h"
#include "TitleBarCoinRefreshEvent.h"
#include "WebRequest.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/TempFolder.h"

namespace {

using gameserver::FaultKind;

constexpr int kBombPack = 101;
constexpr int kColourPack = 201;
constexpr long long kServerNow = 2000000000;

// Counts what the economy tells the screens.
class EconomyEvents {
public:
    EconomyEvents() {
        EventManager::GetInstance()->RegisterForEvent(this, &EconomyEvents::onColour);
        EventManager::GetInstance()->RegisterForEvent(this, &EconomyEvents::onCoins);
    }
    ~EconomyEvents() {
        EventManager::GetInstance()->UnRegisterForEvent(this, &EconomyEvents::onColour);
        EventManager::GetInstance()->UnRegisterForEvent(this, &EconomyEvents::onCoins);
    }
    void onColour(ColorBoughtEvent* event) { colours.push_back(event->productId); }
    void onCoins(TitleBarCoinRefreshEvent*) { ++coinEvents; }

    std::vector<int> colours;
    int coinEvents = 0;
};

class CurrencyPurchaseTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        // The calls kept on disk and the settings live in this test's own folder.
        savedWritable = cocos2d::FileUtils::getInstance()->getWritablePath();
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())
            ->setWritablePath(writable.path());
        GameSettings::Shutdown();
        for (const char* sheet : {"SpriteSheets/768x1024/Graphic.plist", "BGAtlas.plist"})
            cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        SoundManager::SetPlayHook([](SoundTrack) {});
        gameserver::Options options;
        options.clock = [] { return kServerNow; };
        // The server pays a solved timed-mode drawing only within its challenge's rewards.
        gameserver::Challenge challenge;
        challenge.drawings.push_back({"1:wc1", "artist", 1, 30, "track"});
        options.challenge = challenge;
        server = std::make_unique<gameserver::GameServer>(options);
        server->RecordRequests();
        ASSERT_GT(server->Start(), 0);
        mainUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", server->BaseURL().c_str());
        dataUrl =
            std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", server->BaseURL().c_str());
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        LazyRequest::Reset();
        LogIn();
        CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
        manager()->setCoinCount(0);
        manager()->Reset();
        manager()->RefreshInventory();
        settle();
        server->ClearReceived();
    }
    void TearDown() override {
        settle();
        scene()->removeAllChildren();
        Spinner::DestroyInstance();
        manager()->setCoinCount(0);
        manager()->Reset();
        CurrencyConfig::Reset();
        LazyRequest::Reset();
        GameSettings::SetSessionID("");
        GameSettings::SetMobileUserID(0);
        YondelServer::GetLinks() = YondelServer::Links();
        SoundManager::SetPlayHook(nullptr);
        server->Stop();
        EconomyOutbox::GetInstance()->Reset();
        GameSettings::Shutdown();
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())
            ->setWritablePath(savedWritable);
        BundleUIFixture::TearDown();
    }

    static CurrencyManager* manager() { return CurrencyManager::GetInstance(); }

    void LogIn() {
        gametest::RequestRecorder created;
        unsigned long long id = 0;
        created.onCallback = [&id](YondelServerOp* op) {
            if (op->result != 1) return;
            GameSettings::SetSessionID(op->reply["session_id"].GetString());
            id = op->reply["user_id"].GetUint64();
        };
        YondelServer::CreateEmailAccount("buyer@example.test", &created, nullptr);
        ASSERT_TRUE(cctest::pumpUntil([&created] { return created.seen.calls >= 1; }));
        ASSERT_NE(id, 0u);
        GameSettings::SetMobileUserID(id);
    }

    // Until no call is out and none waits to go again; resends wait seconds of scripted frames.
    void settle() {
        ASSERT_TRUE(cctest::pumpUntil(
            [] {
                return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0 &&
                       !manager()->HasCallsOut();
            },
            60 * 120));
    }

    // Coins on the server, granted there; the player's balance read back from it.
    void StartWithCoins(int coins) {
        server->SetCoins(static_cast<long long>(GameSettings::GetMobileUserID()), coins);
        manager()->RefreshBalance();
        settle();
        ASSERT_EQ(manager()->getCoinCount(), coins);
    }

    // What the server holds that its rewards pay for: a drawing of opponent 77 of a word of the value the
    // player guessed, the catalogue's badge 1 (50 coins) complete in the player's stored record, a started
    // streak challenge in his stored feature records.
    void StoreRewardFacts(int wordValue = 4) {
        const long long me = static_cast<long long>(GameSettings::GetMobileUserID());
        gametest::PutGuessedGame(*server, me, 77, "g77", wordValue);
        server->PutBlob(std::to_string(me) + ":user", me, R"({"Badges":{"1":159}})");
        server->PutBlob(std::to_string(me) + ":incfeature", me,
                        R"([{"FeatureID":"StreakChallengeData","Data":"{\"StartedTime\":1,\"ExperimentVariant\":2}"}])");
    }

    long long ServerCoins() {
        long long coins = -1;
        gametest::RequestRecorder balance;
        balance.onCallback = [&coins](YondelServerOp* op) {
            if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard"))
                coins = op->reply["gc_mqhr_hard"].GetInt64();
        };
        YondelServer::GetCurrencyBalance(&balance, nullptr);
        EXPECT_TRUE(cctest::pumpUntil([&balance] { return balance.seen.calls >= 1; }));
        return coins;
    }

    // Product id to quantity of the server's inventory.
    std::map<int, int> ServerItems() {
        std::map<int, int> items;
        gametest::RequestRecorder inventory;
        inventory.onCallback = [&items](YondelServerOp* op) {
            if (op->result != 1 || !op->reply.HasMember("inventory_items")) return;
            for (const auto& item : op->reply["inventory_items"].GetArray())
                items[item["product_id"].GetInt()] += item["quantity"].GetInt();
        };
        YondelServer::LoadInventory(&inventory, nullptr);
        EXPECT_TRUE(cctest::pumpUntil([&inventory] { return inventory.seen.calls >= 1; }));
        return items;
    }
    int ServerBombs() {
        std::map<int, int> items = ServerItems();
        return items.count(100) ? items[100] : 0;
    }

    static CurrencyConfig::CurrencyItemConfig* Pack(const char* group, int productId) {
        for (CurrencyConfig::CurrencyItemConfig* record : CurrencyConfig::getItemsOfType(group))
            if (record->productId == productId) return record;
        return nullptr;
    }

    bool SpinnerShown() {
        cocos2d::Node* spinner = scene()->getChildByTag(Spinner::kTag);
        return spinner != nullptr && spinner->isVisible();
    }

    // Reward ids of the reward calls the server received, in order.
    std::vector<std::string> RewardCalls() {
        std::vector<std::string> rewards;
        for (const gameserver::Received& call : server->GetReceived()) {
            const size_t at = call.target.find("reward_id=");
            if (call.target.find("mobile_controller/reward") == std::string::npos || at == std::string::npos)
                continue;
            rewards.push_back(call.target.substr(at + 10, call.target.find('&', at) - at - 10));
        }
        return rewards;
    }

    void ArmFault(FaultKind kind, const char* path, int calls = 1) {
        gameserver::Fault fault;
        fault.kind = kind;
        fault.path = path;
        server->GetFaults().Add(fault, calls);
    }

    cctest::TempFolder writable;
    std::string savedWritable;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<gametest::ScopedEnv> mainUrl;
    std::unique_ptr<gametest::ScopedEnv> dataUrl;
};

struct FaultCase {
    const char* name;
    bool faulty;
    FaultKind kind;
    // The server carries the purchase or grant out in the end: the fault loses only a reply, or the
    // call is sent again. A refusal is not carried out and is read back.
    bool carriedOut;
};

const FaultCase kFaultCases[] = {
    {"NoFault", false, FaultKind::DropReply, true},
    {"CarriedOutReplyDropped", true, FaultKind::CarryOutThenDropReply, true},
    {"CarriedOutThen500", true, FaultKind::CarryOutThenServerError, true},
    {"Status500", true, FaultKind::ServerError, true},
    {"ConnectionDropped", true, FaultKind::DropReply, true},
    {"TruncatedBody", true, FaultKind::TruncateBody, true},
    {"Refused", true, FaultKind::RevisionMismatch, false},
};

std::string FaultName(const ::testing::TestParamInfo<FaultCase>& info) {
    return info.param.name;
}

class BombPackFaultTest : public CurrencyPurchaseTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BombPackFaultTest, ThreeBombsForTwentyCoinsOnceAndTheCountsShownEqualTheServers) {
    StartWithCoins(25);
    if (GetParam().faulty) ArmFault(GetParam().kind, "mobile_controller/product_purchase");
    ASSERT_TRUE(manager()->PurchaseItem(Pack(CurrencyConfig::BombKey, kBombPack)));
    EXPECT_TRUE(SpinnerShown());
    settle();
    EXPECT_EQ(ServerCoins(), GetParam().carriedOut ? 5 : 25);
    EXPECT_EQ(ServerBombs(), GetParam().carriedOut ? 3 : 0);
    EXPECT_EQ(manager()->getCoinCount(), GetParam().carriedOut ? 5 : 25);
    EXPECT_EQ(manager()->getBombCount(), GetParam().carriedOut ? 3 : 0);
    EXPECT_FALSE(SpinnerShown());
}

INSTANTIATE_TEST_SUITE_P(Faults, BombPackFaultTest, ::testing::ValuesIn(kFaultCases), FaultName);

// The balance shown was ahead of the server's: the server refuses, and the shown balance follows it.
TEST_F(CurrencyPurchaseTest, APackTheServerFindsTooDearIsRefusedAndTheBalanceReadBack) {
    StartWithCoins(10);
    manager()->setCoinCount(25);
    ASSERT_TRUE(manager()->PurchaseItem(Pack(CurrencyConfig::BombKey, kBombPack)));
    settle();
    EXPECT_EQ(ServerCoins(), 10);
    EXPECT_EQ(manager()->getCoinCount(), 10);
    EXPECT_EQ(manager()->getBombCount(), 0);
    EXPECT_FALSE(SpinnerShown());
}

class ColourPackFaultTest : public CurrencyPurchaseTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ColourPackFaultTest, ThePackIsOwnedOnceAndThePaletteGainsItsThreeColours) {
    StartWithCoins(50);
    ColorSelectPanel* palette = ColorSelectPanel::create();
    ASSERT_NE(palette, nullptr);
    scene()->addChild(palette);
    stepFrame();
    const int swatches = palette->getSwatchCount();
    EconomyEvents events;
    if (GetParam().faulty) ArmFault(GetParam().kind, "mobile_controller/product_purchase");
    ASSERT_TRUE(manager()->PurchaseItem(Pack(CurrencyConfig::ColorKey, kColourPack)));
    settle();
    stepFrame();
    const bool bought = GetParam().carriedOut;
    EXPECT_EQ(ServerItems()[kColourPack], bought ? 1 : 0);
    EXPECT_EQ(ServerCoins(), bought ? 20 : 50);
    EXPECT_EQ(manager()->getCoinCount(), bought ? 20 : 50);
    EXPECT_EQ(manager()->hasColorPack(kColourPack), bought);
    EXPECT_EQ(events.colours, bought ? std::vector<int>{kColourPack} : std::vector<int>{});
    EXPECT_EQ(palette->getSwatchCount(), swatches + (bought ? 3 : 0));
    EXPECT_FALSE(SpinnerShown());
}

INSTANTIATE_TEST_SUITE_P(Faults, ColourPackFaultTest, ::testing::ValuesIn(kFaultCases), FaultName);

class StreakGrantFaultTest : public CurrencyPurchaseTest, public ::testing::WithParamInterface<FaultCase> {};

// The fault falls on both calls of the grant, the coins' and the bombs'. The started streak challenge's
// bomb milestone holds one bomb; the grant goes under the reason the streak challenge gives it.
TEST_P(StreakGrantFaultTest, TwentyFiveCoinsAndOneBombAreGrantedOnce) {
    StoreRewardFacts();
    if (GetParam().faulty) server->GetFaults().Add({GetParam().kind}, 2);
    manager()->GrantStreakChallengeReward(25, 1, "reward");
    EXPECT_EQ(manager()->getCoinCount(), 25) << "shown at once";
    EXPECT_EQ(manager()->getBombCount(), 1) << "shown at once";
    settle();
    const bool granted = GetParam().carriedOut;
    EXPECT_EQ(ServerCoins(), granted ? 25 : 0);
    EXPECT_EQ(ServerBombs(), granted ? 1 : 0);
    EXPECT_EQ(manager()->getCoinCount(), granted ? 25 : 0);
    EXPECT_EQ(manager()->getBombCount(), granted ? 1 : 0);
    if (granted) {
        EXPECT_EQ(RewardCalls().front(), "9876");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, StreakGrantFaultTest, ::testing::ValuesIn(kFaultCases), FaultName);

struct GrantCase {
    const char* name;
    std::function<void(CurrencyManager*)> grant;
    // The reward ids asked for; the coin event and coins shown before the reply, the coins after it;
    // the bombs at the end.
    std::vector<std::string> rewards;
    bool coinEventAtOnce;
    int coinsAtOnce;
    int coins;
    int bombs;
    // The value of the word of the guessed drawing the server holds, which it pays for a guess.
    int wordValue = 4;
};

class GrantValueTest : public CurrencyPurchaseTest, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(GrantValueTest, AsksForTheRewardOfTheAmountAndShowsTheServersBalance) {
    StoreRewardFacts(GetParam().wordValue);
    EconomyEvents events;
    GetParam().grant(manager());
    EXPECT_EQ(manager()->getCoinCount(), GetParam().coinsAtOnce);
    EXPECT_EQ(events.coinEvents > 0, GetParam().coinEventAtOnce);
    settle();
    EXPECT_EQ(RewardCalls(), GetParam().rewards);
    EXPECT_EQ(manager()->getCoinCount(), GetParam().coins);
    EXPECT_EQ(ServerCoins(), GetParam().coins);
    EXPECT_EQ(manager()->getBombCount(), GetParam().bombs);
    EXPECT_EQ(ServerBombs(), GetParam().bombs);
}

INSTANTIATE_TEST_SUITE_P(
    Grants, GrantValueTest,
    ::testing::Values(
        GrantCase{"GuessOfTwelveCountsAsOne",
                  [](CurrencyManager* m) { m->OnCorrectGuess(12, 77); },
                  {"724"},
                  false,
                  0,
                  1,
                  0,
                  12},
        GrantCase{
            "GuessOfNine", [](CurrencyManager* m) { m->OnCorrectGuess(9, 77); }, {"1125"}, false, 0, 9, 0, 9},
        // A badge is paid its catalogue reward, whatever amount the game asks for.
        GrantCase{"BadgeOfFifteenAsksOneAndIsPaidTheCataloguesFifty",
                  [](CurrencyManager* m) { m->OnBadgeUnlocked(15); },
                  {"724"},
                  true,
                  1,
                  50,
                  0},
        GrantCase{"BadgeOfTwentyAsksTwentyAndIsPaidTheCataloguesFifty",
                  [](CurrencyManager* m) { m->OnBadgeUnlocked(20); },
                  {"1134"},
                  true,
                  20,
                  50,
                  0},
        GrantCase{
            "BadgeOfFifty", [](CurrencyManager* m) { m->OnBadgeUnlocked(50); }, {"1137"}, true, 50, 50, 0},
        GrantCase{"ChallengeOfThirty",
                  [](CurrencyManager* m) { m->OnChallengeGuessed(30); },
                  {"1135"},
                  false,
                  0,
                  30,
                  0},
        GrantCase{"EventOfFifteenBringsOnlyBombs",
                  [](CurrencyManager* m) { m->OnEventChallengeGuessed(15, 2); },
                  {},
                  true,
                  0,
                  0,
                  2},
        GrantCase{"OffTableAmountPaysNothing",
                  [](CurrencyManager* m) { m->RewardCoinsAndBombs(25, 0, "reward"); },
                  {},
                  false,
                  0,
                  0,
                  0},
        GrantCase{"StreakOfAnyAmount",
                  [](CurrencyManager* m) { m->GrantStreakChallengeReward(25, 0, "streak"); },
                  {"9876"},
                  true,
                  25,
                  25,
                  0}),
    [](const ::testing::TestParamInfo<GrantCase>& info) { return info.param.name; });

// What the analytics hear of a guess reward and a colour pack bought.
TEST_F(CurrencyPurchaseTest, TheEconomyRecordsNameTheRewardAndThePurchase) {
    StartWithCoins(30);
    XTracker::GetTracker()->ClearLoggedCounts();
    StoreRewardFacts();
    manager()->OnCorrectGuess(4, 77);
    settle();
    ASSERT_TRUE(manager()->PurchaseItem(Pack(CurrencyConfig::ColorKey, kColourPack)));
    settle();
    const XTracker* tracker = XTracker::GetTracker();
    bool rewardLogged = false;
    for (const XTracker::EconomyCall& call : tracker->GetLoggedEconomy()) {
        if (call.key1 != "reward") continue;
        rewardLogged = true;
        EXPECT_EQ(call.amount, 4);
        EXPECT_EQ(call.key2, "guess");
        EXPECT_EQ(call.kingdom, "free_credit");
    }
    EXPECT_TRUE(rewardLogged);
    ASSERT_EQ(tracker->GetLoggedEconomyOpp().size(), 1u);
    EXPECT_EQ(tracker->GetLoggedEconomyOpp()[0].otherPlayerId, "77");
    ASSERT_EQ(tracker->GetLoggedGoodsPurchases().size(), 1u);
    EXPECT_EQ(tracker->GetLoggedGoodsPurchases()[0].goodsName, "201");
    EXPECT_EQ(tracker->GetLoggedGoodsPurchases()[0].paidAmount, 30);
    EXPECT_EQ(tracker->GetLoggedGoodsPurchases()[0].paidBalance, manager()->getCoinCount());
    XTracker::GetTracker()->ClearLoggedCounts();
}

// A purchase still out at logout: the server carries it out, and its late reply changes nothing of
// what the next player is shown.
TEST_F(CurrencyPurchaseTest, ALateReplyAfterALogoutChangesNothing) {
    StartWithCoins(25);
    ASSERT_TRUE(manager()->PurchaseItem(Pack(CurrencyConfig::BombKey, kBombPack)));
    manager()->setCoinCount(0);
    manager()->setBombCount(0);
    manager()->Reset();
    EXPECT_FALSE(SpinnerShown());
    settle();
    cctest::pumpFrames(10);
    EXPECT_EQ(ServerCoins(), 5);
    EXPECT_EQ(manager()->getCoinCount(), 0);
    EXPECT_EQ(manager()->getBombCount(), GameConstants::GetDefaultUnsetBombvalue());
    EXPECT_FALSE(manager()->hasColorPack(kColourPack));
}

// The local store answers on the next frame; what follows is the game's and the server's.
class StorePurchaseTest : public CurrencyPurchaseTest {
protected:
    void TearDown() override {
        PlatformStore::Reset();
        CurrencyPurchaseTest::TearDown();
    }
    static CurrencyConfig::CurrencyItemConfig* CoinPack() {
        return CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey).front();
    }
    // Until the store has answered and the server has.
    void settleStore() {
        ASSERT_TRUE(cctest::pumpUntil([] { return !PlatformStore::IsPurchasing(); }));
        settle();
    }
    long long ServerPaidAt() {
        long long paidAt = -1;
        gametest::RequestRecorder asked;
        asked.onCallback = [&paidAt](YondelServerOp* op) {
            if (op->result == 1 && op->reply.HasMember("LastPaidTimeStamp"))
                paidAt = op->reply["LastPaidTimeStamp"].GetInt64();
        };
        YondelServer::Query("IsPayer", &asked, nullptr);
        EXPECT_TRUE(cctest::pumpUntil([&asked] { return asked.seen.calls >= 1; }));
        return paidAt;
    }
    int Received(const std::string& path) {
        int count = 0;
        for (const gameserver::Received& call : server->GetReceived())
            count += call.target.find(path) != std::string::npos ? 1 : 0;
        return count;
    }
    bool ErrorShown() const {
        for (cocos2d::Node* child : scene()->getChildren())
            if (dynamic_cast<ErrorPopup*>(child) != nullptr) return true;
        return false;
    }

    gametest::ScopedEnv answerAtOnce{"CC_STORE_DELAY", "0"};
};

class StorePackFaultTest : public StorePurchaseTest, public ::testing::WithParamInterface<FaultCase> {};

// Two quick taps on the 100-coin pack make one store purchase, which the server credits once whatever
// befalls its call: the player then counts as a payer since the server's time, and no overlay is left.
// A refusal credits nothing.
TEST_P(StorePackFaultTest, OneHundredCoinsOnceAndThePlayerIsAPayer) {
    if (GetParam().faulty) ArmFault(GetParam().kind, "mobile_controller/store_purchase");
    EXPECT_FALSE(manager()->PurchaseItem(CoinPack()));
    EXPECT_TRUE(SpinnerShown());
    EXPECT_FALSE(manager()->PurchaseItem(CoinPack()));
    settleStore();
    const bool credited = GetParam().carriedOut;
    EXPECT_EQ(ServerCoins(), credited ? 100 : 0);
    EXPECT_EQ(manager()->getCoinCount(), credited ? 100 : 0);
    EXPECT_EQ(ServerPaidAt(), credited ? kServerNow : 0);
    EXPECT_FALSE(SpinnerShown());
    EXPECT_TRUE(EconomyOutbox::GetInstance()->Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, StorePackFaultTest, ::testing::ValuesIn(kFaultCases), FaultName);

struct StoreAnswerCase {
    const char* name;
    const char* answer;
    bool told;
};

class StoreAnswerTest : public StorePurchaseTest, public ::testing::WithParamInterface<StoreAnswerCase> {};

// A purchase the store refuses or the player cancels credits nothing and leaves no overlay; only the
// refusal is told.
TEST_P(StoreAnswerTest, NothingIsCreditedAndTheOverlayGoes) {
    gametest::ScopedEnv answer("CC_STORE", GetParam().answer);
    manager()->PurchaseItem(CoinPack());
    EXPECT_TRUE(SpinnerShown());
    settleStore();
    EXPECT_EQ(ServerCoins(), 0);
    EXPECT_EQ(manager()->getCoinCount(), 0);
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(ErrorShown(), GetParam().told);
    EXPECT_EQ(Received("mobile_controller/store_purchase"), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, StoreAnswerTest,
                         ::testing::Values(StoreAnswerCase{"Refused", "refuse", true},
                                           StoreAnswerCase{"Cancelled", "cancel", false}),
                         [](const ::testing::TestParamInfo<StoreAnswerCase>& info) {
                             return std::string(info.param.name);
                         });

class StoreRestartTest : public StorePurchaseTest, public ::testing::WithParamInterface<FaultCase> {};

// The game ends after the store completed the purchase and before the server's reply came: the purchase
// is kept on disk and handed over again after the next login, and credited once.
TEST_P(StoreRestartTest, APurchaseCompletedBeforeTheGameEndedIsCreditedOnceAfterTheNextLogin) {
    // Every try of the transport fails: the call ends without an answer.
    ArmFault(GetParam().kind, "mobile_controller/store_purchase", 6);
    manager()->PurchaseItem(CoinPack());
    ASSERT_TRUE(cctest::pumpUntil([] { return !PlatformStore::IsPurchasing(); }));
    ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
    // The game ends while the call waits to go again; a new run reads what was kept from the file.
    manager()->Reset();
    EconomyOutbox::GetInstance()->Reset();
    GameSettings::LoadAllSettingsFromLocalStore();
    settle();
    ASSERT_EQ(EconomyOutbox::GetInstance()->Entries().size(), 1u);
    manager()->SendPendingStorePurchases();
    settle();
    EXPECT_EQ(ServerCoins(), 100);
    EXPECT_EQ(manager()->getCoinCount(), 100);
    EXPECT_GE(Received("mobile_controller/store_purchase"), 2) << "handed over again";
    EXPECT_TRUE(EconomyOutbox::GetInstance()->Entries().empty());
    // A later login hands over nothing more.
    manager()->SendPendingStorePurchases();
    settle();
    EXPECT_EQ(ServerCoins(), 100);
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreRestartTest,
                         ::testing::Values(FaultCase{"ReplyLost", true, FaultKind::CarryOutThenDropReply,
                                                     true},
                                           FaultCase{"CallLost", true, FaultKind::DropReply, true}),
                         FaultName);

}  // namespace
