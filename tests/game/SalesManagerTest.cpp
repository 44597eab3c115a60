// Whether the coin sale shows: the sale settings against the player's last payment, his sale record in
// the feature blob and his coins, with the clock at a fixed server time; the sale record's stamps reach
// the server.

#include "SalesManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "IncrementalFeatureState.h"
#include "PlatformStore.h"
#include "ProductManager.h"
#include "RecordsServerFixture.h"
#include "RequestRecorder.h"
#include "SalesData.h"
#include "StoreFixture.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/UserData.h"

namespace gametest {
namespace {

constexpr long long kSalesDay = SalesManager::kSecondsPerDay;

// What the computation must do to the flag: clear it, set it, or leave it alone. Undecided is
// tested from a shown sale, so it also ends as shown.
enum class Verdict { Hidden, Shown, Undecided };

struct EligibilityCase {
    const char* name;
    // The "SalesData" settings.
    const char* settings;
    // The user record's last payment: -1 unknown, 0 never, else days ago.
    long long paidDaysAgo;
    // The sale record's stamps in days ago; -1 never.
    long long seenDaysAgo;
    long long boughtDaysAgo;
    int coins;
    Verdict verdict;
};

// GoogleTest puts this into the test's name, so each row's name must be unique and made of letters
// and digits only.
std::string EligibilityName(const ::testing::TestParamInfo<EligibilityCase>& info) {
    return info.param.name;
}

// Each row is one set of settings against one player. A payment 3 days ago is too recent for a
// limit of 7 days but old enough for 2; a sale seen 2 days ago fails a limit of 5, and one seen 6
// days ago passes. The coin limit is inclusive: 100 coins pass a MaxCoins of 100 and 101 do not. A
// row whose settings have no limit for a value shows that the value then plays no part.
const EligibilityCase kEligibility[] = {
    {"PaidThreeDaysAgoWithSevenHidden",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastPurchase":7}})", 3, -1, -1, 0,
     Verdict::Hidden},
    {"PaidThreeDaysAgoWithTwoShown",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastPurchase":2}})", 3, -1, -1, 0,
     Verdict::Shown},
    {"NeverPaidShown", R"({"EnabledForIOS":1,"Type":"discount","Eligibility":{"DaysSinceLastPurchase":7}})",
     0, -1, -1, 0, Verdict::Shown},
    {"UnknownPaymentWithoutItsLimitJudgedBySeenHidden",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastPurchase":-1,"DaysSinceLastSaleSeen":5}})",
     -1, 2, -1, 0, Verdict::Hidden},
    {"UnknownPaymentWithoutItsLimitJudgedBySeenShown",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastPurchase":-1,"DaysSinceLastSaleSeen":5}})",
     -1, 6, -1, 0, Verdict::Shown},
    {"UnknownPaymentWithSevenUndecided",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastPurchase":7}})", -1, -1, -1, 0,
     Verdict::Undecided},
    {"NoEligibilityShown", R"({"EnabledForIOS":1,"Type":"getmore"})", 3, 0, 0, 0, Verdict::Shown},
    {"SalePackBoughtYesterdayHidden",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastSalePurchase":2}})", 0, -1, 1, 0,
     Verdict::Hidden},
    {"MoreCoinsThanTheLimitHidden", R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"MaxCoins":100}})",
     0, -1, -1, 101, Verdict::Hidden},
    {"CoinsAtTheLimitShown", R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"MaxCoins":100}})", 0, -1,
     -1, 100, Verdict::Shown},
    {"NotEnabledHidden", R"({"EnabledForIOS":0,"Type":"getmore"})", 0, -1, -1, 0, Verdict::Hidden},
    {"NoTypeHidden", R"({"EnabledForIOS":1})", 0, -1, -1, 0, Verdict::Hidden},
    {"UnknownTypeHidden", R"({"EnabledForIOS":1,"Type":"half","MessagePercentage":20})", 0, -1, -1, 0,
     Verdict::Hidden},
    // A limit of more days than 32-bit seconds hold still holds the sale back.
    {"LargestLimitHidden",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastPurchase":2147483647}})", 3, -1, -1,
     0, Verdict::Hidden},
    // Numbers beyond 0..2^31-1 count as missing: no limit.
    {"HostileLimitsCountAsMissingShown",
     R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastPurchase":1e300,"MaxCoins":-5,"DaysSinceLastSaleSeen":"7"}})",
     1, 1, -1, 5000, Verdict::Shown},
    {"HostileEnabledHidden", R"({"EnabledForIOS":1e300,"Type":"getmore"})", 0, -1, -1, 0, Verdict::Hidden},
};

// Runs the sales manager against player A's records on the loopback server. The managers are
// singletons that outlive a test, so both ends of the fixture put them back to a known state.
class SalesManagerTest : public RecordsServerTest {
protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        // Feature state left by an earlier test is dropped before A's own is loaded. The load goes
        // through the server, so the sale record can be relied on only once the calls are idle. A
        // failed ASSERT in SetUp keeps the test body from running.
        IncrementalFeatureManager::Dispose();
        SalesManager::GetInstance()->Reset();
        UserManager::GetInstance()->CreateUserData();
        IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
        ASSERT_TRUE(AwaitIdle());
        ASSERT_NE(Sales(), nullptr);
    }
    void TearDown() override {
        PlatformStore::Reset();
        // Takes out the save hook that the purchase test installs, so it cannot act in a later
        // test.
        UserData::GetLinks() = UserData::Links();
        CurrencyConfig::Reset();
        SalesManager::GetInstance()->Reset();
        IncrementalFeatureManager::Dispose();
        // The purchase test compares absolute coin counts, so the balance must not carry over from
        // one test to the next.
        CurrencyManager::GetInstance()->setCoinCount(0);
        RecordsServerTest::TearDown();
    }
    // Looked up afresh on each call instead of being held, because tests dispose of the feature
    // manager. Gives null while there is no local feature state, or when the feature's data is of
    // another type.
    static SalesData* Sales() {
        IncrementalFeatureState* state = IncrementalFeatureManager::GetInstance()->FindLocalFeatureState();
        return state ? dynamic_cast<SalesData*>(state->GetFeatureData(SalesData::kFeatureId)) : nullptr;
    }
    static UserData* User() { return UserManager::GetInstance()->GetLocalUserData(); }
    // Hands over the settings without computing the verdict; a test that checks the flag calls
    // ComputeEligibility itself. The parsed document lives only until this returns. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    static void Configure(const std::string& text) {
        rapidjson::Document settings;
        ASSERT_TRUE(cocos2d::JsonReader::parse(text, settings)) << text;
        SalesManager::GetInstance()->SetData(&settings);
    }
    // A running sale the player is shown.
    static void ShowASale() {
        // With no Eligibility block there is no limit to fail, so the player's stamps and coins
        // cannot hide this sale.
        Configure(R"({"EnabledForIOS":1,"Type":"getmore","MessagePercentage":20})");
        User()->SetLastPaidTimeStamp(0);
        SalesManager::GetInstance()->ComputeEligibility();
        ASSERT_TRUE(SalesManager::GetInstance()->CanShowSales());
    }
    // Counted back from the fixed server time, not the machine's clock, so the distance in days is
    // exact however long a test takes.
    static long long DaysAgo(long long days) { return kServerNow - days * kSalesDay; }
    // The key of A's feature record on the server, which contains the sale record.
    std::string Key() const { return std::to_string(userA) + ":incfeature"; }
};

// A suite of its own, so that the plain tests on the base fixture need no parameter.
class SalesEligibility : public SalesManagerTest, public ::testing::WithParamInterface<EligibilityCase> {};

TEST_P(SalesEligibility, TheSaleShowsOnlyWhenEveryConditionHolds) {
    const EligibilityCase& c = GetParam();
    // Start from the other answer, so that the computation has to change it (an undecided one must not).
    if (c.verdict == Verdict::Shown) {
        Configure(R"({"EnabledForIOS":0})");
        SalesManager::GetInstance()->ComputeEligibility();
    } else {
        ShowASale();
    }
    Configure(c.settings);
    // Only a positive count becomes a stamp: 3 turns into the server time less three days. The
    // values 0 and -1 have meanings of their own (never paid, unknown) and go in unchanged.
    User()->SetLastPaidTimeStamp(c.paidDaysAgo > 0 ? DaysAgo(c.paidDaysAgo) : c.paidDaysAgo);
    // Here 0 is a real stamp, meaning this very moment, and only -1 stands for never; hence the
    // comparison differs from the payment's.
    Sales()->SetLastSalesSeenTime(c.seenDaysAgo >= 0 ? DaysAgo(c.seenDaysAgo) : -1);
    Sales()->SetLastSalesPurchaseTime(c.boughtDaysAgo >= 0 ? DaysAgo(c.boughtDaysAgo) : -1);
    CurrencyManager::GetInstance()->setCoinCount(c.coins);
    SalesManager::GetInstance()->ComputeEligibility();
    // Undecided counts as shown because ShowASale set the flag above and the computation must not
    // touch it.
    const bool shown = c.verdict != Verdict::Hidden;
    EXPECT_EQ(SalesManager::GetInstance()->CanShowSales(), shown);
    // The introduction goes with the sale here, since nothing in this test has marked it as seen
    // or ignored.
    EXPECT_EQ(SalesManager::GetInstance()->CanShowSalesIntro(), shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, SalesEligibility, ::testing::ValuesIn(kEligibility), EligibilityName);

TEST_F(SalesManagerTest, TheSettingsGiveTheTypeAndPercentageAndAnUnknownTypeStopsTheReading) {
    Configure(R"({"EnabledForIOS":1,"Type":"discount","MessagePercentage":35})");
    EXPECT_EQ(SalesManager::GetInstance()->GetSalesType(), SalesManager::kDiscount);
    EXPECT_EQ(SalesManager::GetInstance()->GetSalesPercentage(), 35);
    Configure(R"({"EnabledForIOS":1,"Type":"half","MessagePercentage":35})");
    // Both the 35 read before and the 35 in these settings must be gone: the old value is not
    // kept, and the new one is not reached after the unknown type.
    EXPECT_EQ(SalesManager::GetInstance()->GetSalesPercentage(), 0);
    Configure(R"({"EnabledForIOS":1,"Type":"getmore","MessagePercentage":1e30})");
    EXPECT_EQ(SalesManager::GetInstance()->GetSalesType(), SalesManager::kGetMore);
    // A percentage out of range reads as 0 without spoiling the type, which was still taken.
    EXPECT_EQ(SalesManager::GetInstance()->GetSalesPercentage(), 0);
}

TEST_F(SalesManagerTest, BeforeTheFeatureBlobIsReadTheFlagStaysAsItWas) {
    ShowASale();
    // Without the feature state there is no sale record to hold against the limit of 3 days, so
    // the computation has to leave the earlier true in place.
    IncrementalFeatureManager::Dispose();
    Configure(R"({"EnabledForIOS":1,"Type":"getmore","Eligibility":{"DaysSinceLastSaleSeen":3}})");
    SalesManager::GetInstance()->ComputeEligibility();
    EXPECT_TRUE(SalesManager::GetInstance()->CanShowSales());
}

TEST_F(SalesManagerTest, ShowMeStampsTheSeenTimeOnTheServerAndEndsTheIntroductionForTheRun) {
    ShowASale();
    SalesManager::GetInstance()->UpdateSalesSeen();
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSalesIntro());
    EXPECT_TRUE(SalesManager::GetInstance()->CanShowSales());
    // The stamp travels to the server asynchronously, so the record is read only after the calls
    // have ended.
    ASSERT_TRUE(AwaitIdle());
    // The sale record sits in the blob as JSON inside a JSON string, so its quotes are escaped
    // there. The text searched for is LastSalesSeenTime\":2000000000, backslash included.
    EXPECT_NE(ServerHolds(Key()).data.find("LastSalesSeenTime\\\":" + std::to_string(kServerNow)),
              std::string::npos);
    // Computing again must not bring the introduction back, although the sale itself is still on.
    SalesManager::GetInstance()->ComputeEligibility();
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSalesIntro());
}

TEST_F(SalesManagerTest, IgnoringTheIntroductionKeepsTheSale) {
    ShowASale();
    SalesManager::GetInstance()->IgnoreSalesIntro();
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSalesIntro());
    EXPECT_TRUE(SalesManager::GetInstance()->CanShowSales());
}

// Two packs, of which only the first has a sale product, so the shop lists one pack during the
// sale and both regular ones otherwise. The only limit is 3 days since the last sale purchase.
constexpr char kSaleCatalogue[] =
    R"({"SalesData":{"EnabledForIOS":1,"Type":"discount","Eligibility":{"DaysSinceLastSalePurchase":3}},)"
    R"("Coins":[{"ProductID":{"ios":"coins_100"},"SalesProductID":{"ios":"coins_100_sale"},"Price":199,)"
    R"("SalesPrice":99,"Quantity":100,"SalesAvailable":true},)"
    R"({"ProductID":{"ios":"coins_500"},"Price":499,"Quantity":500,"SalesAvailable":false}]})";

// Copies the pointers, not the records, so comparing two results tells whether the shop still
// holds the same record objects. The copy does not change when the shop's own list does.
std::vector<const CurrencyConfig::CurrencyItemConfig*> CoinShop() {
    const CurrencyConfig::ItemList& list = CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey);
    return std::vector<const CurrencyConfig::CurrencyItemConfig*>(list.begin(), list.end());
}

// The catalogue follows the sale: only its packs while it shows, rebuilt only when that changes.
TEST_F(SalesManagerTest, TheCoinShopIsRebuiltOnlyWhenTheSaleStartsOrEnds) {
    User()->SetLastPaidTimeStamp(0);
    rapidjson::Document products;
    ASSERT_TRUE(cocos2d::JsonReader::parse(kSaleCatalogue, products));
    ProductManager::GetInstance()->ParseProductsJson(products);
    const auto onSale = CoinShop();
    // Parsing alone must bring the sale up: no computation is asked for before this check, which
    // is why the payment stamp is set ahead of the parse.
    ASSERT_EQ(onSale.size(), 1u);
    SalesManager::GetInstance()->ComputeEligibility();
    EXPECT_EQ(CoinShop(), onSale) << "the same records: not rebuilt";
    // One day is less than the limit of 3, so the next computation ends the sale and the shop goes
    // back to both packs.
    Sales()->SetLastSalesPurchaseTime(DaysAgo(1));
    SalesManager::GetInstance()->ComputeEligibility();
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSales());
    EXPECT_EQ(CoinShop().size(), 2u);
    ASSERT_TRUE(AwaitIdle());
}

// The store hand-off as the coin shop makes it, through the local store and the loopback server: a
// cancelled purchase credits and stamps nothing; a completed sale pack credits the sale's quantity once,
// stamps the payment in the player's record on the server once, stamps his sale record and holds the
// sale back for its days. The regular pack bought after the sale stamps no sale purchase.
TEST_F(SalesManagerTest, AStorePurchaseStampsThePaymentOnceAndABoughtSalePackHidesTheSale) {
    ScopedEnv answerAtOnce("CC_STORE_DELAY", "0");
    // Lets the player's data save itself through the user manager. The lambda captures nothing, so
    // it does not depend on this test's locals.
    UserData::GetLinks().saveLocalUser = [] { UserManager::GetInstance()->SaveLocalUser(); };
    User()->SetLastPaidTimeStamp(0);
    rapidjson::Document products;
    ASSERT_TRUE(cocos2d::JsonReader::parse(kSaleCatalogue, products));
    ProductManager::GetInstance()->ParseProductsJson(products);
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(SalesManager::GetInstance()->CanShowSales());
    const std::string userKey = std::to_string(userA) + ":user";
    // Counts the stores of A's user record among the calls received since the last clearing. The
    // colon of the key appears as %3A in the request target, so the plain key would not match.
    const auto userStores = [this] {
        int stores = 0;
        for (const gameserver::Received& call : server->GetReceived())
            stores += call.target.find("blob/cas") != std::string::npos &&
                              call.target.find(std::to_string(userA) + "%3Auser") != std::string::npos
                          ? 1
                          : 0;
        return stores;
    };
    // Buys whatever pack comes first, which is the sale pack only while the sale shows, and
    // returns the product id given to the store. The id is read before pumping, while the purchase
    // is still under way. The wait covers the store and the currency manager's calls, then the
    // remaining server traffic. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    const auto buyFirstPack = [this] {
        CurrencyManager::GetInstance()->PurchaseItem(
            CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey)[0]);
        const std::string handed = PlatformStore::PurchasingProductId();
        EXPECT_TRUE(cctest::pumpUntil(
            [] { return !PlatformStore::IsPurchasing() && !CurrencyManager::GetInstance()->HasCallsOut(); }));
        EXPECT_TRUE(AwaitIdle());
        return handed;
    };
    {
        // The block limits the cancelling to this one purchase; the next one has to complete.
        ScopedEnv cancel("CC_STORE", "cancel");
        ASSERT_EQ(buyFirstPack(), "coins_100_sale");
    }
    EXPECT_EQ(User()->GetLastPaidTime(), 0) << "cancelled";
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 0);

    // Forgets the calls made so far, so that the count below covers the completed purchase alone.
    server->ClearReceived();
    ASSERT_EQ(buyFirstPack(), "coins_100_sale");
    EXPECT_EQ(userStores(), 1);
    // The payment is a direct field of the user record, so its quotes are not escaped as those of
    // the sale record are.
    EXPECT_NE(ServerHolds(userKey).data.find("\"LastPaidDateVersion2\":" + std::to_string(kServerNow)),
              std::string::npos)
        << ServerHolds(userKey).data;
    EXPECT_NE(ServerHolds(Key()).data.find("LastSalesPurchaseTime\\\":" + std::to_string(kServerNow)),
              std::string::npos);
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSales());
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 150) << "the sale's quantity";

    // The sale over, the regular pack: paid, but no sale purchase.
    Sales()->SetLastSalesPurchaseTime(-1);
    // Taking the purchase stamp away would let the sale pass its limit again, but the test does
    // not recompute the verdict. The flag stays down, so the first pack is the regular coins_100.
    IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
    ASSERT_EQ(buyFirstPack(), "coins_100");
    // A sale purchase would have put the server time here.
    EXPECT_EQ(Sales()->GetLastSalesPurchaseTime(), -1);
    // The 150 from before plus the regular pack's 100.
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 250);
}

}  // namespace
}  // namespace gametest
