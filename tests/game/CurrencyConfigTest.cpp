// The catalogue the shops show, read from a "products" text: prices as the player reads them, the
// rows a sale keeps, and texts a hostile or broken server could send.
#include "CurrencyConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "Catalogue.h"

namespace {

// The catalogue is static state shared by the whole test program, so it is reset on both sides of
// each test: no test starts with another's rows, and none leaves its own behind.
class CurrencyConfigTest : public ::testing::Test {
protected:
    void SetUp() override { CurrencyConfig::Reset(); }
    void TearDown() override { CurrencyConfig::Reset(); }

    // The helpers read whatever the latest init built, so a test calls init first.
    static const CurrencyConfig::ItemList& Group(const char* group) {
        return CurrencyConfig::getItemsOfType(group);
    }
    // The cast is unchecked, so it holds only while the Coins group keeps nothing but
    // CoinItemConfig records. Assert the group's size before asking for a row.
    static const CurrencyConfig::CoinItemConfig& Coins(size_t row) {
        return *static_cast<const CurrencyConfig::CoinItemConfig*>(Group(CurrencyConfig::CoinsKey).at(row));
    }
    static const CurrencyConfig::ColorItemConfig& Colours(size_t row) {
        return *static_cast<const CurrencyConfig::ColorItemConfig*>(Group(CurrencyConfig::ColorKey).at(row));
    }
};

struct PriceCase {
    const char* name;
    int cents;
    float dollars;
    const char* text;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring a second ::testing::Test
// base beside the one the fixture already has.
class PriceTextTest : public CurrencyConfigTest, public ::testing::WithParamInterface<PriceCase> {};

// The price a coin pack row shows; below a dollar the dollars read 0 (not "$.99").
TEST_P(PriceTextTest, ACoinPackShowsItsPriceInDollars) {
    // The same cents go in as both prices, so one expected text checks both: 199 gives
    // "Price":199,"SalesPrice":199 and "$1.99" twice.
    CurrencyConfig::init(R"({"Coins":[{"ProductID":{"ios":"c"},"Price":)" + std::to_string(GetParam().cents) +
                         R"(,"SalesPrice":)" + std::to_string(GetParam().cents) + "}]}");
    ASSERT_EQ(Group(CurrencyConfig::CoinsKey).size(), 1u);
    EXPECT_EQ(Coins(0).priceText, GetParam().text);
    // 1.99 has no exact float form, so the dollars are compared within a few rounding steps
    // instead of bit for bit.
    EXPECT_FLOAT_EQ(Coins(0).dollarPrice, GetParam().dollars);
    EXPECT_EQ(Coins(0).salesPriceText, GetParam().text);
}

// FiveCents guards the padding of the cents: 5 must read "$0.05", not "$0.5". The case names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Prices, PriceTextTest,
                         ::testing::Values(PriceCase{"OneNinetyNine", 199, 1.99f, "$1.99"},
                                           PriceCase{"NinetyNineCents", 99, 0.99f, "$0.99"},
                                           PriceCase{"FiveCents", 5, 0.05f, "$0.05"},
                                           PriceCase{"TenDollars", 1000, 10.0f, "$10.00"},
                                           PriceCase{"Free", 0, 0.0f, "$0.00"}),
                         [](const ::testing::TestParamInfo<PriceCase>& info) { return info.param.name; });

// The rows differ in their sale flag: true, false, the number 0 and no flag. Only coins_a has a
// sale id.
constexpr const char* kSaleCoins = R"({"Coins":[
    {"ProductID":{"ios":"coins_a"},"SalesProductID":{"ios":"coins_a_sale"},"SalesAvailable":true},
    {"ProductID":{"ios":"coins_b"},"SalesAvailable":false},
    {"ProductID":{"ios":"coins_c"},"SalesAvailable":0},
    {"ProductID":{"ios":"coins_d"}}]})";

// While a sale is shown only its packs are listed (only the literal false leaves one out), and a
// listed pack sells its sale version.
TEST_F(CurrencyConfigTest, ASaleListsOnlyItsPacksAndSellsTheirSaleIds) {
    // Two of the four rows remain: false drops coins_b and the missing flag drops coins_d, while 0
    // keeps coins_c. As coins_c has no sale id, it sells under its ordinary one.
    CurrencyConfig::init(kSaleCoins, true);
    ASSERT_EQ(Group(CurrencyConfig::CoinsKey).size(), 2u);
    EXPECT_EQ(Coins(0).getProductId(), "coins_a_sale");
    EXPECT_EQ(Coins(1).getProductId(), "coins_c");

    // A second init replaces the rows of the first. Outside a sale the flags drop nothing, and
    // coins_a goes back to its ordinary id although it has a sale one.
    CurrencyConfig::init(kSaleCoins, false);
    ASSERT_EQ(Group(CurrencyConfig::CoinsKey).size(), 4u);
    EXPECT_EQ(Coins(0).getProductId(), "coins_a");
}

TEST_F(CurrencyConfigTest, AColourPackNotAvailableIsNeitherListedNorFound) {
    // Pack 7 is switched off with false; pack 8 has null, which does not count as false and so
    // stays listed.
    CurrencyConfig::init(R"({"Colors":[{"ProductID":7,"Available":false,"Colors":["00FF00"]},
                                       {"ProductID":8,"Available":null,"Colors":["00FF00"]}],
                             "Bombs":[{"ProductID":9,"Available":false}]})");
    ASSERT_EQ(Group(CurrencyConfig::ColorKey).size(), 1u);
    EXPECT_EQ(Colours(0).productId, 8);
    EXPECT_EQ(CurrencyConfig::GetCurrencyItemConfigForProductId(7), nullptr);
    // This compares pointers: the lookup must return the very record the group lists, not an equal
    // copy.
    EXPECT_EQ(CurrencyConfig::GetCurrencyItemConfigForProductId(8), Group(CurrencyConfig::ColorKey).at(0));
    EXPECT_EQ(Group(CurrencyConfig::BombKey).size(), 1u) << "a bomb pack is listed whatever its flags";
    // The kind of an id is known even for a pack left out of the list, so 7 is still a colour
    // product. An id the document never names falls back to bombs.
    EXPECT_EQ(CurrencyConfig::GetProductTypeForProductId(7), CurrencyConfig::ItemTypeColors);
    EXPECT_EQ(CurrencyConfig::GetProductTypeForProductId(12345), CurrencyConfig::ItemTypeBombs);
}

// A shop row keeps its record across rebuilds; the id's kind follows the last document.
TEST_F(CurrencyConfigTest, ARecordOfAnEarlierBuildStaysReadable) {
    CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
    // A reference, not a copy: the checks after the next init read the old record itself, which
    // must still be alive although its group is then empty.
    const CurrencyConfig::CoinItemConfig& kept = Coins(0);
    CurrencyConfig::init(R"({"Bombs":[{"ProductID":201,"Price":5}]})");
    EXPECT_TRUE(Group(CurrencyConfig::CoinsKey).empty());
    EXPECT_EQ(kept.getProductId(), "coins_100");
    EXPECT_EQ(kept.priceText, "$1.99");
    EXPECT_EQ(kept.quantity, 100);
    EXPECT_EQ(CurrencyConfig::GetProductTypeForProductId(201), CurrencyConfig::ItemTypeBombs);
}

TEST_F(CurrencyConfigTest, TheServersCatalogueGivesEveryGroupInOrder) {
    CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
    ASSERT_EQ(Group(CurrencyConfig::BombKey).size(), 2u);
    EXPECT_EQ(Group(CurrencyConfig::BombKey)[0]->name, "3 Bombs");
    EXPECT_EQ(Group(CurrencyConfig::BombKey)[0]->price, 20);
    EXPECT_EQ(Group(CurrencyConfig::BombKey)[0]->quantity, 3);
    EXPECT_EQ(Colours(0).colors, (std::vector<std::string>{"E53935", "FDD835", "1E88E5"}));
    ASSERT_EQ(Group(CurrencyConfig::StarterPackKey).size(), 1u);
    // No helper covers this group, so the cast is made here; it relies on the size check above for
    // row 0.
    const auto& starter =
        *static_cast<const CurrencyConfig::StarterPackItemConfig*>(Group(CurrencyConfig::StarterPackKey)[0]);
    EXPECT_EQ(starter.getProductId(), "starter_pack");
    EXPECT_EQ(starter.GetQuantity("Bombs"), 5);
    // A component the pack does not contain counts as 0 and is no error.
    EXPECT_EQ(starter.GetQuantity("Hats"), 0);
    // Names are keyed by component, then by language, so the shown "Colours" can differ from the
    // key "Colors".
    EXPECT_EQ(starter.componentNames.at("Colors").at("en_us"), "Colours");
    EXPECT_EQ(starter.priceText, "$2.99");
}

// The brackets balance, Deep(3) being "[[[]]]", so the text is well-formed JSON and only its depth
// can get it turned down.
std::string Deep(int levels) {
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// All colours are the same valid one, so the case expecting 64 also shows that repeats are kept
// and counted towards the limit.
std::string ManyColours(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i == 0 ? "\"" : ",\"") + std::string("A0B1C2") + "\"";
    return R"({"Colors":[{"ProductID":7,"Available":true,"Colors":[)" + list + "]}]}";
}

// The price is checked only when a bomb pack is listed and the colour count only when a colour
// pack is; otherwise their zeros are mere fillers.
struct HostileCase {
    const char* name;
    std::string products;
    // What the shop then lists: bomb packs, their first price, colour packs and their first's colours.
    size_t bombPacks;
    int price;
    size_t colourPacks;
    size_t colours;
};

class HostileCatalogueTest : public CurrencyConfigTest, public ::testing::WithParamInterface<HostileCase> {};

// Numbers outside 0..2^31 - 1 count as missing, colours that are no six hex digits are skipped and a
// pack keeps 64 colours at most; a document nested beyond reason gives an empty catalogue.
TEST_P(HostileCatalogueTest, TheShopListsOnlyWhatIsSound) {
    CurrencyConfig::init(GetParam().products);
    const auto& bombs = Group(CurrencyConfig::BombKey);
    // A wrong size must end the test here, because the rows are read by index below.
    ASSERT_EQ(bombs.size(), GetParam().bombPacks);
    if (!bombs.empty()) {
        EXPECT_EQ(bombs[0]->price, GetParam().price);
    }
    ASSERT_EQ(Group(CurrencyConfig::ColorKey).size(), GetParam().colourPacks);
    if (GetParam().colourPacks > 0) {
        EXPECT_EQ(Colours(0).colors.size(), GetParam().colours);
    }
}

// A bad price costs the pack its price, not its place: 1e30, "20" and -20 all list one pack at 0,
// while 20.9 is cut to 20. Of the seven bad colour texts only "00ff00" survives; " 0FF00" has six
// characters, but its leading space is no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostileCatalogueTest,
    ::testing::Values(
        HostileCase{"ProductsTenThousandDeep", R"({"Bombs":)" + Deep(10000) + "}", 0, 0, 0, 0},
        HostileCase{"PriceTenToTheThirty", R"({"Bombs":[{"ProductID":1,"Price":1e30}]})", 1, 0, 0, 0},
        HostileCase{"PriceAsText", R"({"Bombs":[{"ProductID":1,"Price":"20"}]})", 1, 0, 0, 0},
        HostileCase{"NegativePrice", R"({"Bombs":[{"ProductID":1,"Price":-20}]})", 1, 0, 0, 0},
        HostileCase{"FractionDropped", R"({"Bombs":[{"ProductID":1,"Price":20.9}]})", 1, 20, 0, 0},
        HostileCase{"TenThousandColours", ManyColours(10000), 0, 0, 1, 64},
        HostileCase{
            "BadColourTexts",
            R"({"Colors":[{"Available":true,"Colors":["","12345","GGGGGG","1234567","00ff00",7," 0FF00"]}]})",
            0, 0, 1, 1},
        HostileCase{"GroupsOfTheWrongShape", R"({"Bombs":{"ProductID":1},"Colors":[1,"x",null]})", 0, 0, 0,
                    0},
        HostileCase{"NotJson", "{\"Bombs\":[", 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
