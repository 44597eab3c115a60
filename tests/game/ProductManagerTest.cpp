// The products section handed over by the post-login document: the sale settled before the coin list
// is built, and the rows of the catalogue reaching the store or the rewarded video.
#include "ProductManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalogue.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "RewardedVideoLinks.h"
#include "ServerOpsFixture.h"

namespace {

class ProductManagerTest : public gametest::ServerOpsTest {
protected:
    void SetUp() override {
        ServerOpsTest::SetUp();
        CurrencyConfig::Reset();
        CurrencyManager::GetInstance()->Reset();
        ProductManager::Links& links = ProductManager::GetLinks();
        links.setSaleData = [this](const rapidjson::Value& sale) {
            steps.push_back(std::string("sale ") + sale["Type"].GetString());
        };
        links.computeEligibility = [this] {
            steps.push_back("judge");
            // The sale turns visible while the section is read.
            saleShown = true;
            ProductManager::GetInstance()->OnSalesEligibilityChanged();
        };
        links.saleShown = [this] { return saleShown; };
        CurrencyManager::GetLinks().storePurchase = [this](const std::string& id) { bought.push_back(id); };
        RewardedVideoLinks::Get().play = [this](RewardedVideoLinks::Kind kind, const std::string&) {
            videos.push_back(kind);
        };
    }
    void TearDown() override {
        ProductManager::GetLinks() = ProductManager::Links();
        CurrencyManager::GetLinks() = CurrencyManager::Links();
        RewardedVideoLinks::Get() = RewardedVideoLinks();
        CurrencyManager::GetInstance()->Reset();
        CurrencyConfig::Reset();
        ServerOpsTest::TearDown();
    }

    void Hand(const std::string& products) {
        rapidjson::Document section;
        section.Parse(products.c_str());
        ASSERT_TRUE(section.IsObject());
        ProductManager::GetInstance()->ParseProductsJson(section);
        ASSERT_TRUE(AwaitIdle());
    }
    static std::string WithSale() {
        std::string products = gameserver::Catalogue::DefaultProducts();
        products.pop_back();
        return products + R"(,"SalesData":{"EnabledForIOS":1,"Type":"getmore"}})";
    }

    std::vector<std::string> steps;
    bool saleShown = false;
    std::vector<std::string> bought;
    std::vector<RewardedVideoLinks::Kind> videos;
};

// The coin shop lists the sale's one pack and sells its sale version; the inventory is asked for.
TEST_F(ProductManagerTest, TheSaleIsSettledBeforeTheCoinListIsBuilt) {
    server->ClearReceived();
    Hand(WithSale());
    EXPECT_EQ(steps, (std::vector<std::string>{"sale getmore", "judge"}));
    const CurrencyConfig::ItemList& coins = CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_FALSE(CurrencyManager::GetInstance()->PurchaseItem(coins[0]));
    EXPECT_EQ(bought, std::vector<std::string>{"coins_100_sale"});
    int inventories = 0;
    for (const gameserver::Received& call : Received())
        inventories += call.target.find("mobile_controller/inventory") != std::string::npos ? 1 : 0;
    EXPECT_EQ(inventories, 1);
}

// A sale that ends rebuilds the list: every pack again, sold under its own id.
TEST_F(ProductManagerTest, ASaleThatEndsListsEveryPackAgain) {
    Hand(WithSale());
    saleShown = false;
    ProductManager::GetInstance()->OnSalesEligibilityChanged();
    const CurrencyConfig::ItemList& coins = CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey);
    ASSERT_EQ(coins.size(), 3u);
    CurrencyManager::GetInstance()->PurchaseItem(coins[0]);
    EXPECT_EQ(bought, std::vector<std::string>{"coins_100"});
}

TEST_F(ProductManagerTest, VideoRowsPlayTheirVideoAndTheStarterPackGoesToTheStore) {
    ProductManager::GetLinks().computeEligibility = nullptr;
    Hand(R"({"Bombs":[{"ProductName":{"en":"adcolony"}}],"Coins":[{"ProductName":{"en":"adcolony"}}],
             "StarterPack":[{"ProductID":{"ios":"starter_pack"},"Price":299}]})");
    EXPECT_FALSE(CurrencyManager::GetInstance()->PurchaseItem(
        CurrencyConfig::getItemsOfType(CurrencyConfig::BombKey)[0]));
    EXPECT_FALSE(CurrencyManager::GetInstance()->PurchaseItem(
        CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey)[0]));
    EXPECT_FALSE(CurrencyManager::GetInstance()->PurchaseItem(
        CurrencyConfig::getItemsOfType(CurrencyConfig::StarterPackKey)[0]));
    EXPECT_EQ(videos,
              (std::vector<RewardedVideoLinks::Kind>{RewardedVideoLinks::Bombs, RewardedVideoLinks::Coins}));
    EXPECT_EQ(bought, std::vector<std::string>{"starter_pack"});
}

}  // namespace
