// The products section handed over by the post-login document, for a player with a user record and a
// feature blob on the loopback server: the sale settled before the coin list is built, and the rows of
// the catalogue reaching the store or the rewarded video.
#include "ProductManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalogue.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "IncrementalFeatureManager.h"
#include "RecordsServerFixture.h"
#include "SalesManager.h"
#include "StandInVideos.h"
#include "StoreHandOff.h"
#include "UserManager.h"
#include "base/JsonReader.h"
#include "game/model/UserData.h"

namespace gametest {
namespace {

class ProductManagerTest : public RecordsServerTest {
protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        CurrencyConfig::Reset();
        CurrencyManager::GetInstance()->Reset();
        SalesManager::GetInstance()->Reset();
        IncrementalFeatureManager::Dispose();
        UserManager::GetInstance()->CreateUserData();
        IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
        ASSERT_TRUE(AwaitIdle());
        // A player who never paid: nothing holds a sale back.
        UserManager::GetInstance()->GetLocalUserData()->SetLastPaidTimeStamp(0);
    }
    void TearDown() override {
        TakeStoreHandOff();
        CurrencyManager::GetInstance()->Reset();
        SalesManager::GetInstance()->Reset();
        IncrementalFeatureManager::Dispose();
        CurrencyConfig::Reset();
        RecordsServerTest::TearDown();
    }

    void Hand(const std::string& products) {
        rapidjson::Document section;
        ASSERT_TRUE(cocos2d::JsonReader::parse(products, section)) << products;
        ProductManager::GetInstance()->ParseProductsJson(section);
        ASSERT_TRUE(AwaitIdle());
    }
    // The server's catalogue with the sale settings given.
    static std::string WithSale(const std::string& sale) {
        std::string products = gameserver::Catalogue::DefaultProducts();
        products.pop_back();
        return products + R"(,"SalesData":)" + sale + "}";
    }
    static std::string GetMore() { return WithSale(R"({"EnabledForIOS":1,"Type":"getmore"})"); }
    static const CurrencyConfig::ItemList& CoinShop() {
        return CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey);
    }
    int Inventories() {
        int inventories = 0;
        for (const gameserver::Received& call : server->GetReceived())
            inventories += call.target.find("mobile_controller/inventory") != std::string::npos ? 1 : 0;
        return inventories;
    }

    // Buys the record; what went to the store is noted in bought.
    bool Buy(CurrencyConfig::CurrencyItemConfig* record) {
        const bool result = CurrencyManager::GetInstance()->PurchaseItem(record);
        const std::string handed = TakeStoreHandOff();
        if (!handed.empty()) bought.push_back(handed);
        return result;
    }

    std::vector<std::string> bought;
};

// The coin shop lists the sale's one pack and sells its sale version; the inventory is asked for.
TEST_F(ProductManagerTest, TheSaleIsSettledBeforeTheCoinListIsBuilt) {
    server->ClearReceived();
    Hand(GetMore());
    ASSERT_TRUE(SalesManager::GetInstance()->CanShowSales());
    ASSERT_EQ(CoinShop().size(), 1u);
    EXPECT_FALSE(Buy(CoinShop()[0]));
    EXPECT_EQ(bought, std::vector<std::string>{"coins_100_sale"});
    EXPECT_EQ(Inventories(), 1);
}

// A sale that ends rebuilds the list: every pack again, sold under its own id.
TEST_F(ProductManagerTest, ASaleThatEndsListsEveryPackAgain) {
    Hand(GetMore());
    Hand(WithSale(R"({"EnabledForIOS":0,"Type":"getmore"})"));
    EXPECT_FALSE(SalesManager::GetInstance()->CanShowSales());
    ASSERT_EQ(CoinShop().size(), 3u);
    Buy(CoinShop()[0]);
    EXPECT_EQ(bought, std::vector<std::string>{"coins_100"});
}

// Sale settings that are no object leave the sale as it was; the list is still built from the new section.
TEST_F(ProductManagerTest, SaleSettingsThatAreNoObjectKeepTheSale) {
    Hand(GetMore());
    Hand(WithSale("5"));
    EXPECT_TRUE(SalesManager::GetInstance()->CanShowSales());
    ASSERT_EQ(CoinShop().size(), 1u);
    Hand(R"({"SalesData":"off","Coins":[{"ProductID":{"ios":"coins_9"},"Price":99,"SalesAvailable":true},
             {"ProductID":{"ios":"coins_8"},"Price":99}]})");
    EXPECT_TRUE(SalesManager::GetInstance()->CanShowSales());
    ASSERT_EQ(CoinShop().size(), 1u);
    Buy(CoinShop()[0]);
    EXPECT_EQ(bought, std::vector<std::string>{"coins_9"});
}

// Under a "getmore" sale only the literal false leaves a pack out of the coin shop.
TEST_F(ProductManagerTest, UnderASaleOnlyALiteralFalseLeavesAPackOut) {
    Hand(R"({"SalesData":{"EnabledForIOS":1,"Type":"getmore"},"Coins":[
             {"ProductID":{"ios":"coins_a"},"SalesAvailable":false},
             {"ProductID":{"ios":"coins_b"},"SalesAvailable":0},
             {"ProductID":{"ios":"coins_c"},"SalesAvailable":true}]})");
    ASSERT_EQ(CoinShop().size(), 2u);
    for (CurrencyConfig::CurrencyItemConfig* pack : CoinShop()) Buy(pack);
    EXPECT_EQ(bought, (std::vector<std::string>{"coins_b", "coins_c"}));
}

// A video row takes its own video from the network (which loads it again afterwards).
TEST_F(ProductManagerTest, VideoRowsPlayTheirVideoAndTheStarterPackGoesToTheStore) {
    StandInVideos videos;
    Hand(R"({"Bombs":[{"ProductName":{"en":"adcolony"}}],"Coins":[{"ProductName":{"en":"adcolony"}}],
             "StarterPack":[{"ProductID":{"ios":"starter_pack"},"Price":299}]})");
    ASSERT_TRUE(StandInVideos::Ready("bomb") && StandInVideos::Ready("coin"));
    EXPECT_FALSE(Buy(CurrencyConfig::getItemsOfType(CurrencyConfig::BombKey)[0]));
    EXPECT_FALSE(StandInVideos::Ready("bomb"));
    EXPECT_TRUE(StandInVideos::Ready("coin"));
    EXPECT_FALSE(Buy(CoinShop()[0]));
    EXPECT_FALSE(StandInVideos::Ready("coin"));
    EXPECT_FALSE(Buy(CurrencyConfig::getItemsOfType(CurrencyConfig::StarterPackKey)[0]));
    EXPECT_EQ(bought, std::vector<std::string>{"starter_pack"});
}

}  // namespace
}  // namespace gametest
