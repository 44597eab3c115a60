#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The shop catalogue, read from the "products" section of the post-login document: one list of
// records per product group, in document order. Records are never freed, so a shop row or popup may
// keep a pointer to one across any number of rebuilds.
class CurrencyConfig {
public:
    enum ItemType : int {
        ItemTypeBombs = 0,
        ItemTypeColors = 1,
        ItemTypeCoins = 2,
        ItemTypeStarterPack = 4,
    };

    static constexpr const char* BombKey = "Bombs";
    static constexpr const char* CoinsKey = "Coins";
    static constexpr const char* ColorKey = "Colors";
    static constexpr const char* StarterPackKey = "StarterPack";
    // The platform key whose store ids this build uses.
    static constexpr const char* kStorePlatform = "ios";
    // A palette has room for a few dozen swatches; a pack listing thousands would only slow the board.
    static constexpr size_t kMaxColorsPerPack = 64;

    // Language, locale or platform key to text.
    using TextMap = std::map<std::string, std::string>;

    struct CurrencyItemConfig {
        // Bomb and colour items; 0 for coin and starter-pack items.
        int productId = 0;
        // The "en" name; "adcolony" marks the rewarded-video row of the bomb and coin shops.
        std::string name;
        int quantity = 0;
        // Coins for bomb and colour items, cents for coin and starter-pack items.
        int price = 0;
        ItemType itemType = ItemTypeBombs;
    };

    struct BombItemConfig : CurrencyItemConfig {
        TextMap callouts;
        TextMap names;
    };

    struct ColorItemConfig : CurrencyItemConfig {
        // "RRGGBB" texts in document order.
        std::vector<std::string> colors;
        TextMap names;
        bool available = false;
    };

    struct CoinItemConfig : CurrencyItemConfig {
        // The store id the player buys: the sale version's while the pack is offered on sale.
        std::string getProductId() const;

        TextMap productIds;
        TextMap salesProductIds;
        TextMap callouts;
        TextMap salesCallouts;
        TextMap names;
        TextMap salesNames;
        int icon = 0;
        int salesPrice = 0;
        int salesQuantity = 0;
        std::string priceText;
        std::string salesPriceText;
        float dollarPrice = 0;
        float salesDollarPrice = 0;
        bool salesAvailable = false;
        // Built while a sale is shown and the pack takes part: the row shows and sells the sale version.
        bool onSale = false;
    };

    struct StarterPackItemConfig : CurrencyItemConfig {
        std::string getProductId() const;
        // The amount of a component ("Coins", "Bombs", "Colors"); 0 when the pack has none.
        int GetQuantity(const std::string& component) const;

        int icon = 0;
        std::string priceText;
        float dollarPrice = 0;
        TextMap productIds;
        // Component to locale to text.
        std::map<std::string, TextMap> componentNames;
        std::map<std::string, int> componentQuantities;
    };

    using ItemList = std::vector<CurrencyItemConfig*>;

    // Nothing to do at start-up: the catalogue is empty until the first section arrives.
    static void init();
    // Rebuilds the catalogue from a "products" text; a text that does not parse empties it. While a
    // sale is shown only the coin packs that take part in it are listed.
    static void init(const std::string& text, bool saleShown = false);

    // The records of a group; empty for a group the section did not list.
    static const ItemList& getItemsOfType(const std::string& group);
    const ItemList& get(const std::string& group);
    // The listed colour pack of that id, or null.
    static CurrencyItemConfig* GetCurrencyItemConfigForProductId(int productId);
    // The group a bomb or colour pack id was last listed in; an id never listed counts as bombs.
    static ItemType GetProductTypeForProductId(int productId);
    // The text of the language map's member named exactly as the language; empty when none.
    static std::string extractName(const rapidjson::Value& item, const std::string& language);

    // Frees every record and forgets every product id, for tests and benchmarks that build many
    // catalogues; no pointer to a record may be held across it.
    static void Reset();

private:
    CurrencyConfig() = default;
    static CurrencyConfig& instance();
    void build(const rapidjson::Value& products, bool saleShown);

    std::map<std::string, ItemList> _groups;
};

// Price texts and dollar values of a price in cents.
float getFloatPriceFromInt(int cents);
std::string getFloatPrice(int cents);
