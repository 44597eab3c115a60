// The loopback server's catalogue: the post-login document carries it (with a sale only when one is
// named), bomb packs fill the player's one bomb item, whose id runs beyond 32 bits, and a colour pack
// is owned once.
#include <rapidjson/document.h>

#include <string>

#include "ConfigDocuments.h"
#include "GameServerFixture.h"
#include "base/JsonReader.h"

namespace {

using namespace gameservertest;

// Every test gets an account of its own, and its session goes into each call made through the
// helpers.
class CatalogueCallsTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        player = CreateAccount("c%40x.test");
    }
    // The query is appended after the session, so callers pass further parameters without a
    // leading "&", or an empty string for none.
    rapidjson::Document Call(const std::string& path, const std::string& query) {
        return GetJson("/mobile_controller/" + path + Signed() + "session_id=" + player.session + "&" +
                       query);
    }
    rapidjson::Document Buy(long long productId) {
        return Call("product_purchase", "product_id=" + std::to_string(productId) + "&quantity=1");
    }
    // SetCoins is given a whole balance, not an amount to add, so the present one is read first:
    // 30 coins become 80.
    void Grant50Coins() {
        const long long coins = Call("currency_balance", "")["gc_mqhr_hard"].GetInt64();
        server->SetCoins(player.userId, coins + 50);
    }

    Login player;
};

// The coins trace the prices: 50 less 20 for pack 101 leaves 30, and after the second grant of 50
// the colour pack and pack 102 together use up the remaining 80.
TEST_F(CatalogueCallsTest, BombPacksFillTheOneBombItemAndAColourPackIsOwnedOnce) {
    Grant50Coins();
    rapidjson::Document bought = Buy(101);
    ASSERT_EQ(ErrorOf(bought), "");
    EXPECT_EQ(bought["gc_mqhr_hard"].GetInt64(), 30);
    ASSERT_EQ(bought["inventory_items"].Size(), 1u);
    // This refers into the reply, so bought must outlive it.
    const rapidjson::Value& bombs = bought["inventory_items"][0];
    EXPECT_EQ(bombs["product_id"].GetInt64(), 100);
    EXPECT_EQ(bombs["quantity"].GetInt64(), 3);
    // The bound is the largest unsigned 32-bit number, so an id cut to 32 bits anywhere on the way
    // fails here.
    EXPECT_GT(bombs["inventory_item_id"].GetInt64(), 0xFFFFFFFFLL);

    ASSERT_EQ(ErrorOf(Buy(201)), "");
    Grant50Coins();
    // The grant just before leaves at least 50 coins, more than the pack cost the first time, so
    // the refusal comes from owning it and not from a lack of money.
    EXPECT_EQ(ErrorOf(Buy(201)), "invalid_params");
    // Product 100 is the item the packs fill and cannot be bought itself.
    EXPECT_EQ(ErrorOf(Buy(100)), "invalid_params");
    EXPECT_EQ(ErrorOf(Buy(102)), "");
    rapidjson::Document inventory = Call("inventory", "");
    ASSERT_EQ(inventory["inventory_items"].Size(), 2u);
    // Packs 101 and 102 add to one entry, 3 + 10 = 13 bombs, which is why the inventory has two
    // entries and not three.
    EXPECT_EQ(inventory["inventory_items"][0]["quantity"].GetInt64(), 13);
    EXPECT_EQ(inventory["inventory_items"][1]["product_id"].GetInt64(), 201);
    EXPECT_EQ(inventory["inventory_items"][1]["quantity"].GetInt64(), 1);
    EXPECT_EQ(Call("currency_balance", "")["gc_mqhr_hard"].GetInt64(), 0);
}

// The outbox sends a purchase again until it hears the reply, across restarts and logins: however many
// calls came between, and after a restart, the resend is answered from the first and charged once.
TEST_F(CatalogueCallsTest, APurchaseResentAfter260OtherCallsIsChargedOnce) {
    server->SetCoins(player.userId, 300);
    const std::string purchase = "product_id=101&quantity=1&request_id=purchase-x";
    const rapidjson::Document first = Call("product_purchase", purchase);
    ASSERT_EQ(ErrorOf(first), "");
    // Each call between has a request id of its own, so none of them is a resend of another.
    for (int call = 0; call < 260; ++call)
        Call("currency_balance", "request_id=between-" + std::to_string(call));
    EXPECT_EQ(Call("product_purchase", purchase)["gc_mqhr_hard"].GetInt64(), 280);
    Restart();
    // The session from before the restart is used again, so it has to outlive the restart as well.
    EXPECT_EQ(Call("product_purchase", purchase)["gc_mqhr_hard"].GetInt64(), 280);
    const rapidjson::Document inventory = Call("inventory", "");
    ASSERT_EQ(inventory["inventory_items"].Size(), 1u);
    EXPECT_EQ(inventory["inventory_items"][0]["quantity"].GetInt64(), 3);
    // The resends may repeat a stored reply, so the balance and inventory are read afresh without
    // a request id: 300 - 20 = 280 coins and 3 bombs, where a second charge would show 260 and 6.
    EXPECT_EQ(Call("currency_balance", "")["gc_mqhr_hard"].GetInt64(), 280);
}

// Needs no server or account, as the document is built directly from the default products.
TEST(PostLoginDocumentTest, CarriesTheCatalogueAndASaleOnlyWhenOneIsNamed) {
    const std::string products = gameserver::Catalogue::DefaultProducts();
    rapidjson::Document plain;
    ASSERT_TRUE(cocos2d::JsonReader::parse(gameserver::PostLoginDocument(products, ""), plain));
    ASSERT_TRUE(plain["products"].IsObject());
    EXPECT_FALSE(plain["products"].HasMember("SalesData"));
    EXPECT_EQ(plain["products"]["Bombs"][0]["ProductID"].GetInt(), 101);
    EXPECT_TRUE(plain["weeklychallenge"].IsObject());

    rapidjson::Document sale;
    // The products are the same as before, so the sale data can only come from the name passed
    // here.
    ASSERT_TRUE(cocos2d::JsonReader::parse(gameserver::PostLoginDocument(products, "getmore"), sale));
    EXPECT_STREQ(sale["products"]["SalesData"]["Type"].GetString(), "getmore");
    EXPECT_EQ(sale["products"]["SalesData"]["EnabledForIOS"].GetInt(), 1);
    EXPECT_EQ(sale["products"]["Coins"][0]["SalesPrice"].GetInt(), 99);
}

}  // namespace
