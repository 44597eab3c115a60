/*
 * Drives the shop and inventory models through a host whose JSON answers each test sets itself. A
 * call on a model may reach the host through the globally set bridge; the test then checks the
 * parsed items and how often the host was asked. The counters tell built-in, remembered and
 * freshly asked lists apart. SetUp installs the bridge and TearDown removes it, so models can
 * reach this host only in between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Helpers/TRQBridgeGameToApp.h"
#include "game/model/shop/TRQInventoryModel.h"
#include "game/model/shop/TRQShopModel.h"

namespace {

// A host that answers with fixed texts and counts the questions.
class HostBridge : public TRQBridgeGameToApp {
public:
    std::string getShopProducts(int, int, bool) override {
        ++productAsks;
        return products;
    }
    std::string getCurrentUserInventoryItems(int, int) override {
        ++inventoryAsks;
        return inventory;
    }
    std::string products;
    std::string inventory;
    int productAsks = 0;
    int inventoryAsks = 0;
};

class ShopModelTest : public ::testing::Test {
protected:
    void SetUp() override { TRQBridgeGameToApp::setBridge(&host); }
    void TearDown() override { TRQBridgeGameToApp::setBridge(nullptr); }

    // The host is declared before the models and so destroyed after them. The models are created
    // before SetUp sets the bridge.
    HostBridge host;
    std::unique_ptr<TRQShopModel> shop{TRQShopModel::create()};
    std::unique_ptr<TRQInventoryModel> inventory{TRQInventoryModel::create()};
};

TEST_F(ShopModelTest, TheBuiltInToolsNeedNoHost) {
    // These arguments select a list the model holds itself, so the counter must stay at 0 even
    // though the bridge is set.
    const auto tools = shop->getShopProducts(5, -1, false);
    EXPECT_EQ(host.productAsks, 0);
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].key, "tool_pencil");
    EXPECT_EQ(tools[0].categoryId, 10);
    EXPECT_EQ(tools[0].order, 1);
    EXPECT_EQ(tools[0].hidden, 0);
    EXPECT_EQ(tools[0].modes, (std::vector<std::string>{"game", "freedraw_normal"}));
    EXPECT_EQ(tools[0].assetKey, "") << "the asset key inside meta is not read";
    EXPECT_EQ(tools[1].key, "tool_rainbow");
    EXPECT_EQ(tools[1].categoryId, 11);
    EXPECT_EQ(tools[1].order, 9);
    EXPECT_EQ(tools[1].hidden, 1);
    EXPECT_EQ(tools[1].acquirePriceHard, 0) << "the original price is not the acquire price";
    EXPECT_EQ(TRQShopModel::getShopProductByCategoryId(11, tools).key, "tool_rainbow");
    EXPECT_THROW(TRQShopModel::getShopProductByCategoryId(12, tools), std::runtime_error);
}

TEST_F(ShopModelTest, OtherListsAskTheHostOnceAndProductsKeepTheirFirstValues) {
    // The price 25.9 must come out as 25, cut and not rounded. The entry without a key still takes
    // a place in the list, as an unset product with default values.
    host.products = R"([{"key": "ink_a", "categoryId": 3, "acquirePrice": {"soft": 25.9}, "color": "red",
                        "hexColor": 255}, {"name": "no key"}])";
    auto first = shop->getShopProducts(5, -1, true);
    host.products = R"([{"key": "ink_a", "categoryId": 4}])";
    // The host's text has changed by now, but the same arguments must not lead to a second
    // question.
    auto second = shop->getShopProducts(5, -1, true);
    EXPECT_EQ(host.productAsks, 1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].acquirePriceSoft, 25);
    EXPECT_TRUE(first[0].hasColor());
    EXPECT_EQ(first[0].hexColor, 255);
    EXPECT_FALSE(first[1].isSet());
    EXPECT_EQ(first[1].key, "");
    EXPECT_FALSE(first[1].hasColor());
    EXPECT_EQ(first[1].color, "empty");
    EXPECT_EQ(first[1].hexColor, -1);

    // New arguments cost one more question, and the repeat on the next line costs none, hence 2 in
    // total. The host now says category 4 for ink_a, but the product first read with category 3 is
    // kept.
    EXPECT_EQ(shop->getShopProducts(6, 2, false).size(), 1u);
    EXPECT_EQ(shop->getShopProducts(6, 2, false)[0].categoryId, 3) << "the cached product wins";
    EXPECT_EQ(host.productAsks, 2);
    EXPECT_TRUE(shop->parseProducts("not json").empty());
}

TEST_F(ShopModelTest, InventoryItemsAreAskedForEveryTimeButCategoryMinusOneGivesNothing) {
    host.inventory = R"([{"productKey": "tool_pencil", "guid": "g1", "type": "tool", "paidQuantity": 2}])";
    EXPECT_TRUE(inventory->getItemsForCategory(-1, 5).empty());
    EXPECT_EQ(host.inventoryAsks, 0);
    const auto tools = inventory->getTools();
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].key, "tool_pencil");
    EXPECT_EQ(tools[0].guid, "g1");
    EXPECT_EQ(tools[0].paidQuantity, 2);
    // The call for category -1 asked nothing, so getTools and this call make the two questions.
    inventory->getItemsForCategory(3, 5);
    EXPECT_EQ(host.inventoryAsks, 2);
    host.inventory = "";
    EXPECT_TRUE(inventory->getTools().empty());
}

}  // namespace
