// The starter-pack offer on the real main screen of a player logged in on the loopback server: when it
// is due, what it counts, what it asks the server, and what its buy and close buttons do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "CurrencyConfig.h"
#include "ExperimentManager.h"
#include "Faults.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "HomeFixture.h"
#include "InviteManager.h"
#include "MainScene.h"
#include "PlatformStore.h"
#include "RewardPopup.h"
#include "SalesIntroductionPopup.h"
#include "SalesManager.h"
#include "StarterPackPopup.h"
#include "UserManager.h"
#include "Util.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/StarterPackState.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"

namespace gametest {
namespace {

using gameserver::Fault;
using gameserver::FaultKind;

// Seconds in an hour, the unit of the times since the last showing in the table of cases.
constexpr long long kHour = 3600;

// A player of the free edition, logged in, who never paid; the offer comes back after a day or ten turns.
class StarterPackTest : public MainScreenFixture {
protected:
    void Configure(gameserver::Options& options) override {
        // The gaps are in seconds and turns: 86400 seconds are one day.
        options.starterPackData =
            R"({"enabled": 1, "enabled_paid_build": 0, "next_popup_time": 86400, "next_popup_turns": 10})";
    }
    void SetUp() override {
        // Set before the base fixture starts, so that whatever reads the edition on the way up
        // finds the free one.
        edition = std::make_unique<ScopedEnv>("CC_EDITION", "free");
        MainScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's own options are filled before the restart below; the paid-build case
        // changes its setting in the same order.
        options.starterPackData =
            R"({"enabled": 1, "enabled_paid_build": 0, "next_popup_time": 86400, "next_popup_turns": 10})";
        RestartWithExperiments();
        PlatformStore::Reset();
        // The payer question is tracked in static state, which has to be cleared so that one
        // pending from an earlier test does not hold back this one's.
        StarterPackState::ForgetPayerQuery();
    }
    void TearDown() override {
        // The catalogue outlives the test: the server's own goes back.
        CurrencyConfig::init(options.products);
        // A clock set by a case is static as well, so the usual time is put back.
        YondelServer::SetClock([] { return kServerNow; });
        PlatformStore::Reset();
        StarterPackState::ForgetPayerQuery();
        MainScreenFixture::TearDown();
        // Taken away last, as it was set first, so the base fixture comes down under the edition
        // it came up with.
        edition.reset();
    }
    // Logs in; the record then read from the server does not know whether the player paid, so the
    // server is asked. Waits for the answer.
    void Enter() {
        LogIn();
        // Comes after the login, since the local record has to exist before it can be read again.
        ReadRecordWithoutPayment();
        ASSERT_TRUE(PumpUntil([] { return !StarterPackState::IsPayerQueryPending(); }));
        ASSERT_TRUE(AwaitIdle());
        // Clears away whatever overlay the login brought, so a later check sees only what the case
        // itself caused.
        DropOverlay();
    }
    void ReadRecordWithoutPayment() {
        // Just the id: without a payment member the player's payment is unknown, which is what
        // starts the question to the server.
        const std::string record = "{\"ID\":" + std::to_string(a.userId) + "}";
        ASSERT_TRUE(Local()->processJSON(record.c_str()));
    }
    static UserData* Local() { return UserManager::GetInstance()->GetLocalUserData(); }
    // Null before a login, when there is no local user to hold a state.
    static StarterPackState* State() { return Local() != nullptr ? Local()->GetStarterPackState() : nullptr; }
    // The record's starter-pack members as read from the server.
    void SetRecord(const std::string& members) {
        // The argument is a piece of JSON without braces or a leading comma: "SP_Turns":4 ends up
        // after the id and a payment time of 0. That 0 means never paid, so a player prepared this
        // way is open to the offer.
        const std::string record = "{\"ID\":" + std::to_string(a.userId) + ",\"LastPaidDateVersion2\":0" +
                                   (members.empty() ? "" : "," + members) + "}";
        ASSERT_TRUE(Local()->processJSON(record.c_str()));
    }
    // The tag is shared by the overlays, so the cast also gives null when something other than the
    // offer is up.
    static StarterPackPopup* Offer() {
        return dynamic_cast<StarterPackPopup*>(
            cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(MainScene::kOverlayTag));
    }
    static void DropOverlay() {
        cocos2d::Director::getInstance()->getRunningScene()->removeChildByTag(MainScene::kOverlayTag, true);
    }
    // The main screen shown again, as after coming back from another screen.
    void ShowMainAgain() {
        // An offer left over from before would otherwise be taken for a new one.
        DropOverlay();
        Main()->screenWillAppear();
        stepFrame();
    }
    std::string UserRecord() {
        EXPECT_TRUE(AwaitIdle());
        return ServerRecord(std::to_string(a.userId) + ":user");
    }
    // A turn played in a game against the opponent.
    void TurnAgainst(uint64_t opponent) {
        // Builds a game against the opponent and makes it the active one before the counter goes
        // up, because raising the counter is what counts the turn and the active game tells whose
        // it is.
        GameData* game =
            MakeGame(opponent, true, static_cast<int32_t>(kServerNow), static_cast<int32_t>(kServerNow));
        GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
        Local()->SetTurnCounter(Local()->GetTurnCounter() + 1);
    }
    // The starter-pack members read again with the payment time the player has now.
    void SetRecordKeepingPayment(const std::string& members) {
        // SetRecord would write a payment time of 0 and so turn a payer, or a player whose payment
        // is unknown, into one who never paid. Here the time in memory is written back instead.
        const std::string record = "{\"ID\":" + std::to_string(a.userId) +
                                   ",\"LastPaidDateVersion2\":" + std::to_string(Local()->GetLastPaidTime()) +
                                   "," + members + "}";
        ASSERT_TRUE(Local()->processJSON(record.c_str()));
    }
    // The buttons are the keys of the popup's collection. Null when there is no offer or it has no
    // buttons, so callers assert before tapping.
    static CustomButton* FirstBuyButton() {
        StarterPackPopup* offer = Offer();
        if (offer == nullptr || offer->getBuyButtons().empty()) return nullptr;
        return offer->getBuyButtons().begin()->first;
    }

    // Held by pointer so that a case can drop the free edition's setting and create another in its
    // place.
    std::unique_ptr<ScopedEnv> edition;
};

// Three turns are one short of the first offer and four bring it, so the two halves fix the limit
// from both sides.
TEST_F(StarterPackTest, FourTurnsBeforeTheFirstOfferWhichIsStoredAsShown) {
    Enter();
    ASSERT_NE(State(), nullptr);
    SetRecord("\"SP_Turns\":3");
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
    SetRecord("\"SP_Turns\":4,\"SP_Users\":\"5:5:6:6:\"");
    ShowMainAgain();
    ASSERT_NE(Offer(), nullptr);
    const std::string record = UserRecord();
    // Showing the offer starts a new count: the turns go back to 0, the server's time is stored as
    // last seen, and the list of opponents is left out of the record.
    EXPECT_NE(record.find("\"SP_Turns\":0"), std::string::npos) << record;
    EXPECT_NE(record.find("\"SP_LastSeen\":" + std::to_string(kServerNow)), std::string::npos) << record;
    EXPECT_EQ(record.find("SP_Users"), std::string::npos) << record;
}

TEST_F(StarterPackTest, EachOpponentCountsForTwoTurnsBeforeTheFirstOffer) {
    Enter();
    KnowUser(9001, "bea");
    KnowUser(9002, "cal");
    // Three turns against the same opponent count as two, so the third adds nothing.
    for (int i = 0; i < 3; ++i) TurnAgainst(9001);
    EXPECT_EQ(State()->GetTurns(), 2);
    TurnAgainst(9002);
    EXPECT_EQ(State()->GetTurns(), 3);
    // The list keeps an id once for each counted turn, at most twice, with a colon after each. The
    // new opponent takes the count from 2 to 3.
    EXPECT_EQ(State()->GetUsers(), "9001:9001:9002:");
}

TEST_F(StarterPackTest, AnIdInsideAnotherIdIsCountedAsItsOwn) {
    Enter();
    KnowUser(12, "twelve");
    // The id 12 is part of the text 112, so a plain text search would find it twice already and
    // refuse to count the turn.
    SetRecord("\"SP_Users\":\"112:112:\",\"SP_Turns\":2");
    TurnAgainst(12);
    EXPECT_EQ(State()->GetTurns(), 3);
    EXPECT_EQ(State()->GetUsers(), "112:112:12:");
    // The digit 1 occurs in the list many times, but not once as a whole id; 112 stands there
    // twice.
    EXPECT_FALSE(State()->HasTwoDistinctUsers("1"));
    EXPECT_TRUE(State()->HasTwoDistinctUsers("112"));
}

// One row of the table: how many seconds ago the offer was shown, the turns since then, and
// whether it has to come back. A negative time lies in the future.
struct AgainCase {
    const char* name;
    long long sinceLastShown;
    int turns;
    bool due;
};

// Adds the table's parameter to the plain fixture; the helpers and the set-up stay the same.
class StarterPackAgainTest : public StarterPackTest, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(StarterPackAgainTest, AfterAShowingTheOfferComesBackByTimeOrTurns) {
    Enter();
    // Pins the clock, so that the time since the last showing is exactly the one in the table.
    YondelServer::SetClock([] { return kServerNow; });
    const long long shown = kServerNow - GetParam().sinceLastShown;
    SetRecord("\"SP_LastSeen\":" + std::to_string(shown) +
              ",\"SP_Turns\":" + std::to_string(GetParam().turns));
    ShowMainAgain();
    // One comparison serves the rows that expect an offer and those that do not.
    EXPECT_EQ(Offer() != nullptr, GetParam().due);
}

// Two hours are 7200 seconds, short of the 86400 needed, so there the tenth turn decides.
// Twenty-five hours are 90000 seconds and enough without a turn. A showing 90000 seconds ahead
// must not count as long ago.
INSTANTIATE_TEST_SUITE_P(Cases, StarterPackAgainTest,
                         ::testing::Values(AgainCase{"TwoHoursTenTurns", 2 * kHour, 10, true},
                                           AgainCase{"TwoHoursNineTurns", 2 * kHour, 9, false},
                                           AgainCase{"TwentyFiveHoursNoTurn", 25 * kHour, 0, true},
                                           AgainCase{"ShownInTheFuture", -25 * kHour, 0, false}),
                         [](const ::testing::TestParamInfo<AgainCase>& info) { return info.param.name; });

TEST_F(StarterPackTest, ThePaidEditionCountsNothingAndOffersNothingUnlessAllowed) {
    // The free edition's setting is put back first, so that each one restores what it found.
    edition.reset();
    edition = std::make_unique<ScopedEnv>("CC_EDITION", "paid");
    Enter();
    KnowUser(9001, "bea");
    // Six turns are more than the four that the free edition needs, so a missing offer is down to
    // the edition.
    SetRecord("\"SP_Turns\":6");
    TurnAgainst(9001);
    // The turn just played must leave the count as it was.
    EXPECT_EQ(State()->GetTurns(), 6);
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
}

TEST_F(StarterPackTest, ThePaidEditionOffersWhenThePaidBuildIsAllowed) {
    // The free edition's setting is put back first, so that each one restores what it found.
    edition.reset();
    edition = std::make_unique<ScopedEnv>("CC_EDITION", "paid");
    // The setting reaches the game through the restart, so it is changed first. The gaps between
    // offers are left out, as the case looks at a first showing.
    options.starterPackData = R"({"enabled": 1, "enabled_paid_build": 1})";
    RestartWithExperiments();
    Enter();
    SetRecord("\"SP_Turns\":4");
    ShowMainAgain();
    EXPECT_NE(Offer(), nullptr);
}

TEST_F(StarterPackTest, APlayerWhoPaidOrWhosePaymentIsUnknownIsNeverOffered) {
    Enter();
    // Nine turns are well past the limit, which leaves the payment as the reason for no offer.
    SetRecord("\"SP_Turns\":9");
    Local()->SetLastPaidTimeStamp(kServerNow - 10);
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
    // -1 stands for unknown and is not the same as 0, never paid: as long as the answer is
    // missing, the player is treated like a payer.
    Local()->SetLastPaidTimeStamp(-1);
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
}

TEST_F(StarterPackTest, TheServersAnswerWithoutATimeMakesANeverPayer) {
    Enter();
    // Enter read a record without a payment time and waited for the server, whose answer turned
    // the unknown into 0.
    EXPECT_EQ(Local()->GetLastPaidTime(), 0);
    SetRecord("\"SP_Turns\":4");
    ShowMainAgain();
    EXPECT_NE(Offer(), nullptr);
}

// A way for the answer to the payer question to get lost, with the name shown for the case.
struct PayerFaultCase {
    const char* name;
    FaultKind kind;
};

class StarterPackPayerFaultTest : public StarterPackTest,
                                  public ::testing::WithParamInterface<PayerFaultCase> {};

TEST_P(StarterPackPayerFaultTest, AFailedQuestionOffersNothingAndIsAskedAgainNextLogin) {
    LogIn();
    // Every attempt of the question meets the fault, so it ends without an answer.
    server->GetFaults().Add(Fault{GetParam().kind, 0, nullptr, "mobile_controller/query"}, 20);
    // The question goes out as the record is read, so the fault is put in place before this line.
    ReadRecordWithoutPayment();
    ASSERT_TRUE(PumpUntil([] { return !StarterPackState::IsPayerQueryPending(); }));
    // Still unknown: a failed question must not be mistaken for the answer that the player never
    // paid.
    EXPECT_EQ(Local()->GetLastPaidTime(), -1);
    // The unknown payment has to survive this step, and SetRecord would replace it with 0.
    SetRecordKeepingPayment("\"SP_Turns\":8");
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
    // A new record of the player asks again; one question at a time.
    ASSERT_TRUE(AwaitIdle());
    // Takes away the faults that the attempts did not use up, so that the next question is
    // answered.
    server->GetFaults().Clear();
    // The failed attempts have been counted too, so the check below measures from this number.
    const int asked = Received("mobile_controller/query");
    // Creating a state this way starts a question. The second one is created while the first is
    // pending and must not send another, hence asked + 1 below.
    StarterPackState first(true);
    StarterPackState second(true);
    EXPECT_TRUE(StarterPackState::IsPayerQueryPending());
    ASSERT_TRUE(PumpUntil([] { return !StarterPackState::IsPayerQueryPending(); }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("mobile_controller/query"), asked + 1);
    EXPECT_EQ(Local()->GetLastPaidTime(), 0);
}

// An error reply, no reply and a reply cut short all have to end in the same way, with the payment
// unknown.
INSTANTIATE_TEST_SUITE_P(Faults, StarterPackPayerFaultTest,
                         ::testing::Values(PayerFaultCase{"ServerError", FaultKind::ServerError},
                                           PayerFaultCase{"Dropped", FaultKind::DropReply},
                                           PayerFaultCase{"Truncated", FaultKind::TruncateBody}),
                         [](const ::testing::TestParamInfo<PayerFaultCase>& info) {
                             return info.param.name;
                         });

TEST_F(StarterPackTest, AnEmptyStarterPackGroupOffersNothingAndRecordsNothing) {
    Enter();
    SetRecord("\"SP_Turns\":4");
    // The group exists but is empty. The catalogue is replaced after Enter, so that the login does
    // not bring the server's own back; TearDown restores it.
    CurrencyConfig::init(R"({"Coins": [], "Bombs": [], "StarterPack": []})");
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
    // An offer that could not be shown must not use up the turns or be stamped as seen, or it
    // would be gone once the catalogue has bundles again.
    EXPECT_EQ(State()->GetTurns(), 4);
    EXPECT_EQ(State()->GetLastSeen(), 0);
}

TEST_F(StarterPackTest, ADueOfferTakesThePlaceOfTheSaleIntroduction) {
    Enter();
    SetRecord("\"SP_Turns\":4");
    // Works out the sales before the main screen shows, so that the offer competes with an
    // up-to-date sale state.
    SalesManager::GetInstance()->ComputeEligibility();
    ShowMainAgain();
    ASSERT_NE(Offer(), nullptr);
    // With the offer up, the sale introduction has to stand back.
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSalesIntro());
}

// An invite reward earned on another screen is announced when the main screen shows again; a due offer
// waits for the showing after it.
TEST_F(StarterPackTest, AnInviteRewardWaitingForTheMainScreenGoesFirstAndTheOfferWaits) {
    // Chosen before the login and asked for again after it; the reward's value is then checked,
    // since without one there would be nothing to announce.
    experiments.SetVariant("native_share_incentive", "2");
    Enter();
    ASSERT_TRUE(AskForVariants());
    ASSERT_GT(InviteManager::GetInstance()->GetRewardValue(), 0);
    SetRecord("\"SP_Turns\":4");
    // The invite is shared from a game's start screen.
    KnowUser(9001, "bea");
    GameData* game = MakeGame(9001, true, static_cast<int32_t>(kServerNow), static_cast<int32_t>(kServerNow));
    GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
    Board()->setState(GameboardModel::STATE_GAME_START, true, true);
    ASSERT_TRUE(Settled());
    // Asked for while another screen is up, so the reward has to wait for the main screen.
    InviteManager::GetInstance()->ShowShareRewardPopup();
    // Looks the running scene up at each call, because the scene changes between the two checks.
    auto rewardShown = [] {
        return dynamic_cast<RewardPopup*>(cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(
                   RewardPopup::kTag)) != nullptr;
    };
    EXPECT_FALSE(rewardShown());
    Board()->setState(GameboardModel::STATE_MAIN, true, false);
    ASSERT_TRUE(Settled());
    ASSERT_NE(Main(), nullptr);
    EXPECT_TRUE(rewardShown());
    EXPECT_EQ(Offer(), nullptr);
    // The offer that stood back keeps its four turns and has no showing stamped, so it is still
    // due at the next showing of the main screen.
    EXPECT_EQ(State()->GetTurns(), 4);
    EXPECT_EQ(State()->GetLastSeen(), 0);
    ShowMainAgain();
    EXPECT_NE(Offer(), nullptr);
    // The manager is shared between tests and would carry the earned reward on.
    InviteManager::GetInstance()->Reset();
}

TEST_F(StarterPackTest, HostileCountsAndOpponentListsAreReadSafely) {
    Enter();
    std::string many;
    // Ten thousand different ids from 100000 to 109999; at seven characters each, with the colon,
    // the list is 70000 characters long.
    for (int i = 0; i < 10000; ++i) many += std::to_string(100000 + i) + ":";
    // The turns are given as text instead of a number, which has to be read as 0.
    SetRecord("\"SP_Users\":\"" + many + "\",\"SP_Turns\":\"x\"");
    EXPECT_EQ(State()->GetTurns(), 0);
    KnowUser(9001, "bea");
    TurnAgainst(9001);
    EXPECT_EQ(State()->GetTurns(), 1);
    // 1099511627776 is 2 to the power of 40, more than a 32-bit count holds. The record is refused
    // and the count stays at 1.
    const std::string tooLarge = "{\"ID\":" + std::to_string(a.userId) + ",\"SP_Turns\":1099511627776}";
    EXPECT_FALSE(Local()->processJSON(tooLarge.c_str()));
    EXPECT_EQ(State()->GetTurns(), 1);
}

// A way for the store of the showing to go wrong, with the name shown for the case.
struct RecordFaultCase {
    const char* name;
    FaultKind kind;
};

class StarterPackRecordFaultTest : public StarterPackTest,
                                   public ::testing::WithParamInterface<RecordFaultCase> {};

TEST_P(StarterPackRecordFaultTest, AShowingWhoseStoreFailsIsStoredLaterAndNotOfferedAgain) {
    Enter();
    SetRecord("\"SP_Turns\":4");
    Fault fault{GetParam().kind};
    // Narrowed to the store of player A's own record by path and key, so that other requests still
    // get through.
    fault.path = "mobile_controller/blob/cas";
    fault.key = std::to_string(a.userId) + ":user";
    server->GetFaults().Add(fault);
    ShowMainAgain();
    ASSERT_NE(Offer(), nullptr);
    // The showing is kept in memory even though its store failed, so the offer does not come up
    // twice.
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
    // The next store of the record carries the showing.
    Local()->SetTurnCounter(Local()->GetTurnCounter() + 1);
    // The turn just counted makes the record be stored again, and the showing has to be in that
    // store.
    const std::string record = UserRecord();
    EXPECT_NE(record.find("\"SP_LastSeen\":" + std::to_string(kServerNow)), std::string::npos) << record;
}

// In the first case the client is told of an error; in the second the server has stored the record
// and the client does not know it.
INSTANTIATE_TEST_SUITE_P(Faults, StarterPackRecordFaultTest,
                         ::testing::Values(RecordFaultCase{"ServerError", FaultKind::ServerError},
                                           RecordFaultCase{"LostReply", FaultKind::CarryOutThenDropReply}),
                         [](const ::testing::TestParamInfo<RecordFaultCase>& info) {
                             return info.param.name;
                         });

TEST_F(StarterPackTest, BuyTappedTwiceBuysOnceAndACompletedPurchaseClosesTheOfferForGood) {
    ScopedEnv store("CC_STORE", "complete");
    Enter();
    SetRecord("\"SP_Turns\":4");
    ShowMainAgain();
    CustomButton* buy = FirstBuyButton();
    ASSERT_NE(buy, nullptr);
    // Measured before the first tap, since the button may be gone by the second.
    const cocos2d::Vec2 at = CentreOf(buy);
    Tap(at.x, at.y);
    Tap(at.x, at.y);
    // Counts the logged purchase flows, so it shows at once that the second tap started nothing.
    EXPECT_EQ(LoggedCount("flows", "starter_pack"), 1);
    // The purchase takes some frames, so the case waits for the offer to close by itself.
    ASSERT_TRUE(PumpUntil([] { return Offer() == nullptr; }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("mobile_controller/store_purchase"), 1);
    EXPECT_GT(Local()->GetLastPaidTime(), 0);
    // Forty turns would be plenty for another offer, so the payment time kept here is what holds
    // it back.
    SetRecordKeepingPayment("\"SP_Turns\":40");
    ShowMainAgain();
    EXPECT_EQ(Offer(), nullptr);
}

TEST_F(StarterPackTest, ARefusedPurchaseLeavesTheOfferOpenAndCreditsNothing) {
    ScopedEnv store("CC_STORE", "refuse");
    Enter();
    SetRecord("\"SP_Turns\":4");
    ShowMainAgain();
    CustomButton* buy = FirstBuyButton();
    ASSERT_NE(buy, nullptr);
    Tap(CentreOf(buy).x, CentreOf(buy).y);
    // A refusal changes nothing on the screen that could be waited for, so a fixed 120 frames give
    // it time to arrive.
    PumpFrames(120);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(Offer(), nullptr);
    // Without a completed purchase the server must not be asked to credit one, and the payment
    // time stays at 0.
    EXPECT_EQ(Received("mobile_controller/store_purchase"), 0);
    EXPECT_EQ(Local()->GetLastPaidTime(), 0);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The offer's rows at each window the game supports: three bundles (the first with two lines), and six
// bundles, more than the offer's rows at their own height fit in.
class StarterPackRowsTest : public HomeFixture {
protected:
    void TearDown() override {
        // The case replaces the shared catalogue several times, so the server's own is put back
        // while the fixture is still up.
        CurrencyConfig::init(options.products);
        PlatformStore::Reset();
        HomeFixture::TearDown();
    }
    // The node's own box carried through all its parents into world points, which lets boxes from
    // different depths be compared.
    static cocos2d::Rect WorldBox(const cocos2d::Node* node) {
        const cocos2d::Size size = node->getContentSize();
        return cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, size.width, size.height),
                                                 node->getNodeToWorldAffineTransform());
    }
    // The inner box lies in the outer one, give or take the half point of a whole-point layout.
    static bool Within(const cocos2d::Rect& inner, const cocos2d::Rect& outer) {
        // An inner edge at 480.4 still fits an outer one at 480, while 480.6 does not.
        return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
               inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
    }
};

// A bundle of the catalogue: its store id, price in cents, picture and components.
std::string PackJson(const std::string& id, int cents, int icon, const std::string& components) {
    // The components are a piece of JSON without braces, as in the two constants of the case
    // below. The price stays in cents: 499 is shown as 4.99 USD.
    return R"({"ProductID":{"ios":")" + id + R"("},"Price":)" + std::to_string(cents) + R"(,"Icon":)" +
           std::to_string(icon) + "," + components + "}";
}

// A catalogue to show and what must be seen of it.
struct OfferCase {
    const char* name;
    std::vector<std::string> packs;
    // Texts the offer shows, each in the window.
    std::vector<std::string> texts;
    // Lines reading "Bombs": a component of 0 shows none.
    int bombLines;
};

// Goes through the catalogues within one login, with a new popup for each, and taps the buy
// buttons in turn.
TEST_P(StarterPackRowsTest, EachBundleShowsItsContentsAndPriceAndItsButtonBuysIt) {
    const std::string bombs = R"("ProductName":{"Bombs":{"en_us":"Bombs"}},"Quantity":{"Bombs":5})";
    const std::string coins = R"("ProductName":{"Coins":{"en_us":"Coins"}},"Quantity":{"Coins":900})";
    // In the first catalogue sp_a has 0 bombs and shows no line for them, so only sp_c adds one.
    // In the second, sp_2, sp_4 and sp_6 add three. The product ids differ between the two, so
    // purchases logged for one do not count for the other.
    const OfferCase cases[] = {
        {"ThreeBundles",
         {PackJson("sp_a", 499, 0,
                   R"("ProductName":{"Coins":{"en_us":"Coins"},"Bombs":{"en_us":"Bombs"},)"
                   R"("Colors":{"en_us":"Colours"}},"Quantity":{"Coins":200,"Bombs":0,"Colors":1})"),
          PackJson("sp_b", 1999, 1, coins), PackJson("sp_c", 99, 1, bombs)},
         {"4.99 USD", "19.99 USD", "0.99 USD", "Coins", "Colours", "Bombs"},
         1},
        {"SixBundles",
         {PackJson("sp_1", 99, 0, coins), PackJson("sp_2", 199, 1, bombs), PackJson("sp_3", 299, 0, coins),
          PackJson("sp_4", 399, 1, bombs), PackJson("sp_5", 499, 0, coins), PackJson("sp_6", 599, 1, bombs)},
         {"0.99 USD", "5.99 USD"},
         3},
    };
    ScopedEnv store("CC_STORE", "cancel");
    // With no delay the cancelling is over within the tap, so the button after it meets a store
    // that is free again.
    ScopedEnv storeDelay("CC_STORE_DELAY", "0");
    LogIn();
    const cocos2d::Rect window(cocos2d::Director::getInstance()->getVisibleOrigin(),
                               cocos2d::Director::getInstance()->getVisibleSize());
    for (const OfferCase& offerCase : cases) {
        SCOPED_TRACE(offerCase.name);
        std::string catalogue;
        // Puts a comma before each bundle except the first, where the catalogue is still empty.
        for (const std::string& pack : offerCase.packs) catalogue += (catalogue.empty() ? "" : ",") + pack;
        CurrencyConfig::init(R"({"StarterPack":[)" + catalogue + "]}");
        ASSERT_TRUE(StarterPackPopup::HasOffer());
        StarterPackPopup* offer = StarterPackPopup::create();
        ASSERT_NE(offer, nullptr);
        // Added under the overlay tag, the same one by which the main screen's offer is found.
        cocos2d::Director::getInstance()->getRunningScene()->addChild(offer, 10, MainScene::kOverlayTag);
        Frames(2);
        EXPECT_EQ(offer->getBuyButtons().size(), offerCase.packs.size());
        for (const std::string& text : offerCase.texts) {
            const cocos2d::Vec2 at = TextCentre(offer, text);
            // A text that is not shown gives (-1, -1), which falls outside a window that starts at
            // zero, so this also catches a missing one.
            EXPECT_TRUE(window.containsPoint(at)) << text << " at " << at.x << ", " << at.y;
        }
        // Each row lies in the window, its buy button in it with the price readable on it; a tap on the
        // button's middle hands its bundle to the store, which cancels at once: the offer stays for
        // another try.
        for (const auto& [button, pack] : offer->getBuyButtons()) {
            const std::string id = pack->getProductId();
            const cocos2d::Node* row = button->getParent();
            const cocos2d::Rect box = WorldBox(button);
            EXPECT_TRUE(Within(WorldBox(row), window)) << id << " row inside the window";
            EXPECT_TRUE(Within(box, WorldBox(row))) << id << " button inside its row";
            int prices = 0;
            for (cocos2d::Node* child : row->getChildren()) {
                auto* price = dynamic_cast<cocos2d::Label*>(child);
                // The price label is a child of the row and not of the button, so it is picked out
                // by its text and then compared with the button's box.
                if (price && price->getString() == StarterPackPopup::PriceText(pack->price)) {
                    ++prices;
                    EXPECT_GE(price->getTTFConfig().fontSize, 7) << id << " price readable";
                    EXPECT_TRUE(Within(WorldBox(price), box)) << id << " price on its button";
                }
            }
            // Exactly one: none would leave the button unlabelled, and two would mean a label
            // drawn twice.
            EXPECT_EQ(prices, 1) << id;
            TapAt(cocos2d::Vec2(box.getMidX(), box.getMidY()));
            EXPECT_EQ(LoggedCount("flows", "starter_pack", id), 1) << id << " bought by the tap";
            EXPECT_FALSE(PlatformStore::IsPurchasing()) << id;
            // Fatal, because the loop walks the offer's own collection and must not go on with a
            // popup that has closed.
            ASSERT_EQ(offer->getParent(), cocos2d::Director::getInstance()->getRunningScene());
        }
        int bombLines = 0;
        for (const std::string& shown : Texts(offer)) bombLines += shown == "Bombs" ? 1 : 0;
        EXPECT_EQ(bombLines, offerCase.bombLines);
        // Removed before the next catalogue is installed, so that two offers do not lie on top of
        // each other.
        offer->removeFromParent();
        Frames(1);
    }
    // A negative price is shown as zero and not with a minus sign.
    EXPECT_EQ(StarterPackPopup::PriceText(-5), "0.00 USD");
}

INSTANTIATE_TEST_SUITE_P(Windows, StarterPackRowsTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
