// The coin and bomb counts against the loopback game server: the replies the manager applies and the
// title-bar events it fires.
#include "CurrencyManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventManager.h"
#include "Faults.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "RequestRecorder.h"
#include "ServerOpsFixture.h"
#include "SoundManager.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "TitleBarIsChangingEvent.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "engine/network/NetworkTestSupport.h"

namespace {

// Writes the title-bar events into a trace as they come.
class EventTrace {
public:
    EventTrace() {
        auto* events = EventManager::GetInstance();
        events->RegisterForEvent(this, &EventTrace::onCoins);
        events->RegisterForEvent(this, &EventTrace::onBombs);
        events->RegisterForEvent(this, &EventTrace::onChanging);
    }
    // The event manager is a singleton that outlives the trace, so each registration made in the
    // constructor is undone here; one left behind would call into a destroyed object.
    ~EventTrace() {
        auto* events = EventManager::GetInstance();
        events->UnRegisterForEvent(this, &EventTrace::onCoins);
        events->UnRegisterForEvent(this, &EventTrace::onBombs);
        events->UnRegisterForEvent(this, &EventTrace::onChanging);
    }
    void onCoins(TitleBarCoinRefreshEvent*) { trace.push_back("coins"); }
    // The suffix keeps two kinds of event apart: "bombs 4 set" carries a count, while a plain
    // "bombs 0" does not mean that the manager holds none.
    void onBombs(TitleBarBombRefreshEvent* event) {
        trace.push_back("bombs " + std::to_string(event->bombCount) + (event->isSet ? " set" : ""));
    }
    void onChanging(TitleBarIsChangingEvent*) { trace.push_back("changing"); }

    std::vector<std::string> trace;
};

class CurrencyManagerTest : public gametest::ServerOpsTest {
protected:
    // The manager is a singleton and still holds what the previous test left. It is cleared before
    // the hook is set, so nothing played while clearing lands in sounds.
    void SetUp() override {
        ServerOpsTest::SetUp();
        manager()->setCoinCount(0);
        manager()->Reset();
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
    }
    // The hook captured this fixture, so it must go before the fixture does, or a later sound
    // would write into a destroyed vector.
    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        ServerOpsTest::TearDown();
    }
    static CurrencyManager* manager() { return CurrencyManager::GetInstance(); }
    // A failed ASSERT leaves only this helper, so after a timeout the calling test still runs on
    // to its own checks.
    void settle() { ASSERT_TRUE(AwaitIdle()); }

    std::vector<SoundTrack> sounds;
};

TEST_F(CurrencyManagerTest, ARiseInCoinsSoundsAndEveryChangeFiresTheCoinEvent) {
    // The sound check below needs the setting on, whatever its value was before.
    GameSettings::SetSoundEnabled(true);
    EventTrace events;
    // From 0 to 30 is a rise and sounds; from 30 to 10 is a fall and stays silent. initCoins(10)
    // changes nothing, yet it still fires the event, which makes three events and one sound.
    manager()->setCoinCount(30);
    manager()->setCoinCount(10);
    manager()->initCoins(10);
    EXPECT_EQ(events.trace, (std::vector<std::string>{"coins", "coins", "coins"}));
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackEarn}));
    EXPECT_EQ(manager()->getCoinCount(), 10);
}

TEST_F(CurrencyManagerTest, TheBalanceComesFromTheServersReply) {
    server->SetCoins(static_cast<long long>(userId), 20);
    EventTrace events;
    manager()->RefreshBalance();
    settle();
    EXPECT_EQ(manager()->getCoinCount(), 20);
    EXPECT_EQ(events.trace, (std::vector<std::string>{"coins"}));
}

TEST_F(CurrencyManagerTest, AnInventoryWithoutBombsMakesAnUnknownCountZero) {
    // After Reset the count is the unset marker, not 0; without this check the 0 expected below
    // would prove nothing.
    ASSERT_EQ(manager()->getBombCount(), GameConstants::GetDefaultUnsetBombvalue());
    EventTrace events;
    manager()->RefreshInventory();
    // Read before settling: the busy event fires inside the call itself, ahead of any reply.
    EXPECT_EQ(events.trace, (std::vector<std::string>{"changing"}));
    settle();
    EXPECT_EQ(manager()->getBombCount(), 0);
    EXPECT_EQ(events.trace, (std::vector<std::string>{"changing", "bombs 0"}));
    EXPECT_TRUE(GameSettings::GetInventoryLoaded());
}

TEST_F(CurrencyManagerTest, TheBombItemOfTheInventorySetsTheCountAndTheItemId) {
    // Four bombs earlier purchases left; a colour pack (product 201) is bought with coins.
    server->AddBombs(static_cast<long long>(userId), 4);
    // Enough for the purchase below, which passes 30 as its price.
    server->SetCoins(static_cast<long long>(userId), 50);
    gametest::RequestRecorder bought;
    YondelServer::PurchaseProduct(201, 1, 30, 1, "colors", &bought, nullptr);
    // The purchase must be finished before the refresh, so that the inventory read holds the
    // colour pack beside the bombs.
    ASSERT_TRUE(Await(bought));
    ASSERT_EQ(bought.seen.result, 1);
    // The colour pack does not touch the bombs.
    CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
    // Started only now, so the trace holds the refresh alone.
    EventTrace events;
    manager()->RefreshInventory();
    settle();
    EXPECT_EQ(manager()->getBombCount(), 4);
    EXPECT_NE(manager()->getBombInstanceId(), 0);
    // The request marks the bar busy, the bomb item sets 4, and a closing event without a count
    // ends the busy mark. Its 0 does not overwrite the 4 checked above.
    EXPECT_EQ(events.trace, (std::vector<std::string>{"changing", "bombs 4 set", "bombs 0"}));

    manager()->setBombCount(9);
    EXPECT_EQ(events.trace.back(), "bombs 9 set");
}

TEST_F(CurrencyManagerTest, AnInventoryThatNeverComesEndsTheBusyMarkWithTheKnownCount) {
    manager()->setBombCount(4);
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::ServerError;
    // The path limits the fault to inventory requests, and the count of 10 leaves enough failures
    // for repeated attempts.
    fault.path = "mobile_controller/inventory";
    server->GetFaults().Add(fault, 10);
    EventTrace events;
    manager()->RefreshInventory();
    settle();
    server->GetFaults().Clear();
    // back() on an empty vector is undefined, so an empty trace has to stop the test first.
    ASSERT_FALSE(events.trace.empty());
    EXPECT_EQ(events.trace.back(), "bombs 0");
    EXPECT_EQ(manager()->getBombCount(), 4);
}

TEST_F(CurrencyManagerTest, AGrantWhoseReplyIsLostOrHoldsNoBalanceReadsTheBalanceBack) {
    // These 3 coins exist only in the manager. The server pays 9, so the end must be 9; adding the
    // reward to the shown count would give 12.
    manager()->setCoinCount(3);
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::CarryOutThenDropReply;
    fault.path = "mobile_controller/reward";
    server->GetFaults().Add(fault, 1);
    // Opponent 77's drawing the player guessed: the server pays its guess.
    PutGuessedGame(77, "g77", 9);
    manager()->OnCorrectGuess(9, 77);
    settle();
    EXPECT_EQ(manager()->getCoinCount(), 9);
}

struct BalanceReplyCase {
    const char* name;
    // The reply body a server sends for the balance.
    const char* body;
    // The balance shown afterwards: 7 is the one before.
    int coins;
};

class BalanceReplyTest : public CurrencyManagerTest,
                         public ::testing::WithParamInterface<BalanceReplyCase> {};

// A balance reply as a server might send it, parsed by the game's own reply reader: only a whole
// number from 0 to 2^31 - 1 replaces the balance shown; a text, a fraction or a number out of range
// keeps it.
TEST_P(BalanceReplyTest, OnlyAWholeBalanceReplacesTheOneShown) {
    // 7 is in none of the replies, so seeing it afterwards means that the reply was ignored.
    manager()->setCoinCount(7);
    cctest::LoopbackServer stub;
    // The handler keeps its own copy of the text, since it is called later, when the request
    // arrives.
    const std::string body = GetParam().body;
    stub.server.Get("/mobile_controller/currency_balance",
                    [body](const httplib::Request&, httplib::Response& response) {
                        response.set_content(body, "application/json");
                    });
    stub.start();
    {
        // The stub's address holds only within this block. Init has to run inside it to take the
        // address up, and settle has to finish before the block ends, so that the reply still
        // comes from the stub.
        gametest::ScopedEnv data("CC_SERVER_MOBILE_DATA_URL", stub.url("/").c_str());
        YondelServer::Init();
        manager()->RefreshBalance();
        settle();
    }
    // Run again with the variable restored; otherwise later requests would still go to the stub,
    // which is gone once this test ends.
    YondelServer::Init();
    EXPECT_EQ(manager()->getCoinCount(), GetParam().coins);
}

// Zero is a valid balance and replaces the 7. 2^40 is whole but above 2147483647; its low 32 bits
// are all 0, so a cut-down value would show up as 0 instead of 7.
INSTANTIATE_TEST_SUITE_P(
    Replies, BalanceReplyTest,
    ::testing::Values(BalanceReplyCase{"Whole", R"({"gc_mqhr_hard":12})", 12},
                      BalanceReplyCase{"Zero", R"({"gc_mqhr_hard":0})", 0},
                      BalanceReplyCase{"Text", R"({"gc_mqhr_hard":"5"})", 7},
                      BalanceReplyCase{"Fraction", R"({"gc_mqhr_hard":5.5})", 7},
                      BalanceReplyCase{"Negative", R"({"gc_mqhr_hard":-5})", 7},
                      BalanceReplyCase{"TwoToTheForty", R"({"gc_mqhr_hard":1099511627776})", 7},
                      BalanceReplyCase{"Huge", R"({"gc_mqhr_hard":1e300})", 7},
                      BalanceReplyCase{"Missing", R"({"success":true})", 7}),
    [](const ::testing::TestParamInfo<BalanceReplyCase>& info) { return info.param.name; });

// The quantity is raw JSON text pasted into the item, so "\"5\"" is a string and "5" would be a
// number. An empty text leaves the field out.
struct QuantityCase {
    const char* name;
    const char* quantity;
    int bombs;
};

class InventoryQuantityTest : public CurrencyManagerTest,
                              public ::testing::WithParamInterface<QuantityCase> {};

// The bomb item's quantity as a server might send it: outside 0..2^31 - 1 or not a number it counts as
// missing (one bomb); the unset marker gives none.
TEST_P(InventoryQuantityTest, TheBombCountShownIsSound) {
    rapidjson::Document item;
    // For "7" this builds {"product_id":100,"inventory_item_id":4294967301,"quantity":7}. The item
    // id is 2^32 + 5, so keeping only 32 bits of it would leave 5.
    const std::string json =
        std::string(R"({"product_id":100,"inventory_item_id":4294967301)") +
        (GetParam().quantity[0] != '\0' ? std::string(",\"quantity\":") + GetParam().quantity : "") + "}";
    item.Parse(json.c_str());
    // A mistyped case fails here with its text, not later as a puzzling bomb count.
    ASSERT_FALSE(item.HasParseError()) << json;
    // The item is handed over directly, with no request involved, so there is nothing to wait for.
    manager()->ProcessInventoryUpdate(item);
    EXPECT_EQ(manager()->getBombCount(), GetParam().bombs);
    EXPECT_EQ(manager()->getBombInstanceId(), 4294967301LL);
}

// Both -5 and -99 are negative, but only -99 is the marker and gives 0; -5 counts as missing and
// gives one bomb.
INSTANTIATE_TEST_SUITE_P(Quantities, InventoryQuantityTest,
                         ::testing::Values(QuantityCase{"Seven", "7", 7}, QuantityCase{"Missing", "", 1},
                                           QuantityCase{"TwoToTheForty", "1099511627776", 1},
                                           QuantityCase{"Text", "\"5\"", 1},
                                           QuantityCase{"Negative", "-5", 1},
                                           QuantityCase{"UnsetMarker", "-99", 0}),
                         [](const ::testing::TestParamInfo<QuantityCase>& info) { return info.param.name; });

}  // namespace
