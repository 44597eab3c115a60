// The loopback server's store purchases: a transaction the local store completed is credited once, by
// its pack (a coin pack, its sale version, the starter pack with the colour packs the player lacks), only
// with a receipt signed with the store's key; the payment time answers "IsPayer".
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr char kStoreKey[] = "Wn4PcR8sLq2ZtK6yHd3M";
constexpr long long kNow = 1234567890LL;

class StorePurchaseCallsTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        player = CreateAccount("s%40x.test");
    }
    std::string Path(const std::string& path, const std::string& query = "") const {
        return "/mobile_controller/" + path + Signed() + "session_id=" + player.session + query;
    }
    rapidjson::Document Store(const std::string& product, const std::string& transaction,
                              const std::string& receipt, const std::string& requestId) {
        const std::string body = "{\"store_product_id\":\"" + product + "\",\"transaction_id\":\"" +
                                 transaction + "\",\"receipt\":\"" + receipt + "\"}";
        return PostJson(Path("store_purchase", "&request_id=" + requestId), body);
    }
    rapidjson::Document Buy(const std::string& product, const std::string& transaction,
                            const std::string& requestId) {
        return Store(product, transaction, gameserver::Secrets::StoreReceipt(kStoreKey, product, transaction),
                     requestId);
    }
    long long Coins() { return GetJson(Path("currency_balance"))["gc_mqhr_hard"].GetInt64(); }
    long long PaidAt() { return GetJson(Path("query", "&prop=IsPayer"))["LastPaidTimeStamp"].GetInt64(); }

    Login player;
};

// A coin pack credits its coins once: again under the same request id the first reply comes back,
// under another one the transaction is refused. "IsPayer" answers the payment's time.
TEST_F(StorePurchaseCallsTest, ATransactionCreditsItsPackOnceAndMakesThePlayerAPayer) {
    EXPECT_EQ(PaidAt(), 0);
    rapidjson::Document first = Buy("coins_100", "t-1", "r1");
    ASSERT_EQ(ErrorOf(first), "");
    EXPECT_EQ(first["gc_mqhr_hard"].GetInt64(), 100);
    EXPECT_TRUE(first["inventory_items"].IsArray());
    EXPECT_EQ(Buy("coins_100", "t-1", "r1")["gc_mqhr_hard"].GetInt64(), 100) << "the same request";
    EXPECT_EQ(ErrorOf(Buy("coins_100", "t-1", "r2")), "invalid_params") << "the same transaction";
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(PaidAt(), kNow);
    ASSERT_EQ(ErrorOf(Buy("coins_100_sale", "t-2", "r3")), "");
    EXPECT_EQ(Coins(), 250) << "the sale version's quantity";
}

// The starter pack brings its coins, its bombs and one colour pack the player lacks, in the
// catalogue's order.
TEST_F(StorePurchaseCallsTest, TheStarterPackBringsCoinsBombsAndAColourPackThePlayerLacks) {
    server->SetCoins(player.userId, 50);
    ASSERT_EQ(ErrorOf(GetJson(Path("product_purchase", "&product_id=201&quantity=1"))), "");
    rapidjson::Document bought = Buy("starter_pack", "t-3", "r4");
    ASSERT_EQ(ErrorOf(bought), "");
    EXPECT_EQ(bought["gc_mqhr_hard"].GetInt64(), 220);
    std::vector<std::pair<long long, long long>> items;
    for (const rapidjson::Value& item : bought["inventory_items"].GetArray())
        items.emplace_back(item["product_id"].GetInt64(), item["quantity"].GetInt64());
    EXPECT_EQ(items, (std::vector<std::pair<long long, long long>>{{201, 1}, {100, 5}, {202, 1}}));
}

struct RefusedCase {
    const char* name;
    const char* product;
    const char* transaction;
    // Empty: the receipt the store's key signs.
    const char* receipt;
};

class RefusedStorePurchaseTest : public StorePurchaseCallsTest,
                                 public ::testing::WithParamInterface<RefusedCase> {};

// Refused purchases credit nothing and make no payer.
TEST_P(RefusedStorePurchaseTest, CreditsNothing) {
    const RefusedCase& c = GetParam();
    const std::string receipt = *c.receipt != '\0'
                                    ? c.receipt
                                    : gameserver::Secrets::StoreReceipt(kStoreKey, c.product, c.transaction);
    EXPECT_EQ(ErrorOf(Store(c.product, c.transaction, receipt, "r9")), "invalid_params");
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(PaidAt(), 0);
}

const std::string kTooLong(65, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStorePurchaseTest,
    ::testing::Values(RefusedCase{"ForgedReceipt", "coins_100", "t-5", "0123456789abcdef0123456789abcdef"},
                      RefusedCase{"UnknownProduct", "coins_999", "t-7", ""},
                      RefusedCase{"BombPackIsNoStoreProduct", "101", "t-8", ""},
                      RefusedCase{"EmptyTransaction", "coins_100", "", ""},
                      RefusedCase{"TransactionWithABlank", "coins_100", "t 9", ""},
                      RefusedCase{"TransactionTooLong", "coins_100", kTooLong.c_str(), ""}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
