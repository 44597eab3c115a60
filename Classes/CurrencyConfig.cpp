/*
 * Reads a JSON catalogue of products into typed records and lists them by group. init parses the
 * text, build walks the known groups, and one builder function per group fills a record through
 * small readers that tolerate missing members. The records live in process-wide deques and the
 * lists only point at them, while a map filled along the way answers which type a numeric product
 * id has. A new build replaces the lists but keeps earlier records and map entries; Reset drops
 * all three.
 */
#include "CurrencyConfig.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>

#include "base/JsonReader.h"

namespace {

using Value = rapidjson::Value;

// Records of every build, kept for the life of the process: a deque never moves what it holds.
struct CatalogueRecords {
    std::deque<CurrencyConfig::BombItemConfig> bombs;
    std::deque<CurrencyConfig::ColorItemConfig> colors;
    std::deque<CurrencyConfig::CoinItemConfig> coins;
    std::deque<CurrencyConfig::StarterPackItemConfig> starterPacks;
};

CatalogueRecords& catalogueRecords() {
    static CatalogueRecords records;
    return records;
}

// Filled by the bomb and colour builders only: coins and starter packs carry a text id per
// platform instead of a number.
std::map<int, CurrencyConfig::ItemType>& productIdTypeMap() {
    static std::map<int, CurrencyConfig::ItemType> types;
    return types;
}

// The item must be a JSON object, which callers check first. The result points into the document
// and is valid only as long as that is.
const Value* memberOf(const Value& item, const char* name) {
    const auto found = item.FindMember(name);
    return found == item.MemberEnd() ? nullptr : &found->value;
}

// A count of the catalogue: a number from 0 to 2^31 - 1, its fraction dropped. Anything else (a text,
// a negative or huge number) counts as missing and leaves the default.
void readCount(const Value& item, const char* name, int& count) {
    const Value* member = memberOf(item, name);
    if (member == nullptr || !member->IsNumber()) return;
    const double value = member->GetDouble();
    // Checked before the cast, because converting a double that does not fit an int is undefined.
    // So 2.5 gives 2, while -1 and 3000000000 leave the count alone.
    if (value < 0 || value > std::numeric_limits<int>::max()) return;
    count = static_cast<int>(value);
}

// Only the literal false is false; a missing member leaves the default.
void readFlag(const Value& item, const char* name, bool& flag) {
    const Value* member = memberOf(item, name);
    // A member that holds null, 0 or the text "false" therefore reads as true.
    if (member != nullptr) flag = !member->IsFalse();
}

// A language or platform map: members whose value is not a text are skipped.
void readTexts(const Value& item, const char* name, CurrencyConfig::TextMap& texts) {
    const Value* member = memberOf(item, name);
    if (member == nullptr || !member->IsObject()) return;
    for (const auto& entry : member->GetObject()) {
        if (entry.value.IsString()) texts[entry.name.GetString()] = entry.value.GetString();
    }
}

bool isColorCode(const Value& color) {
    // Six hex digits without a leading sign: "00ff7A" passes, "#00ff7" and "fff" do not.
    if (!color.IsString() || color.GetStringLength() != 6) return false;
    for (const char c : std::string(color.GetString(), 6)) {
        // isxdigit is undefined for negative values, which a plain char can hold, hence the cast.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

void readColors(const Value& item, std::vector<std::string>& colors) {
    const Value* member = memberOf(item, "Colors");
    if (member == nullptr || !member->IsArray()) return;
    for (const Value& color : member->GetArray()) {
        // The limit counts accepted colours, so malformed entries use up no place; what follows a
        // full pack is ignored.
        if (colors.size() == CurrencyConfig::kMaxColorsPerPack) return;
        if (isColorCode(color)) colors.emplace_back(color.GetString(), 6);
    }
}

void readPrice(const Value& item, const char* name, int& cents, float& dollars, std::string& text) {
    // Without the member all three fields keep their defaults. With 499 they become 499, 4.99 and
    // "$4.99", the last two derived from the cents so that they agree.
    if (memberOf(item, name) == nullptr) return;
    readCount(item, name, cents);
    dollars = getFloatPriceFromInt(cents);
    text = getFloatPrice(cents);
}

// The "en" text of a language map member.
std::string englishName(const Value& item, const char* name) {
    const Value* names = memberOf(item, name);
    return names != nullptr ? CurrencyConfig::extractName(*names, "en") : std::string();
}

std::string storeIdOf(const CurrencyConfig::TextMap& ids) {
    // Only the id for kStorePlatform counts; an empty text means the product has none there.
    const auto found = ids.find(CurrencyConfig::kStorePlatform);
    return found != ids.end() ? found->second : std::string();
}

CurrencyConfig::CurrencyItemConfig* buildBomb(const Value& item) {
    // The record is stored first and filled in place, so its address is already the final one that
    // the lists will hold.
    CurrencyConfig::BombItemConfig& bomb = catalogueRecords().bombs.emplace_back();
    bomb.itemType = CurrencyConfig::ItemTypeBombs;
    readCount(item, "ProductID", bomb.productId);
    readCount(item, "Price", bomb.price);
    readCount(item, "Quantity", bomb.quantity);
    readTexts(item, "ProductName", bomb.names);
    readTexts(item, "Callout", bomb.callouts);
    bomb.name = englishName(item, "ProductName");
    // Entered after the id has been read. A later product with the same id overwrites the type.
    productIdTypeMap()[bomb.productId] = CurrencyConfig::ItemTypeBombs;
    return &bomb;
}

CurrencyConfig::CurrencyItemConfig* buildColor(const Value& item) {
    CurrencyConfig::ColorItemConfig& pack = catalogueRecords().colors.emplace_back();
    pack.itemType = CurrencyConfig::ItemTypeColors;
    readCount(item, "ProductID", pack.productId);
    readCount(item, "Price", pack.price);
    readColors(item, pack.colors);
    readTexts(item, "Name", pack.names);
    readFlag(item, "Available", pack.available);
    pack.name = englishName(item, "Name");
    productIdTypeMap()[pack.productId] = CurrencyConfig::ItemTypeColors;
    // A pack that is not available stays in the records and the type map, but null keeps it off
    // the list. An item with no members at all is listed whatever its flag says.
    return pack.available || item.MemberCount() == 0 ? &pack : nullptr;
}

CurrencyConfig::CurrencyItemConfig* buildCoins(const Value& item, bool saleShown) {
    CurrencyConfig::CoinItemConfig& coins = catalogueRecords().coins.emplace_back();
    coins.itemType = CurrencyConfig::ItemTypeCoins;
    readTexts(item, "ProductID", coins.productIds);
    readTexts(item, "SalesProductID", coins.salesProductIds);
    readPrice(item, "Price", coins.price, coins.dollarPrice, coins.priceText);
    readPrice(item, "SalesPrice", coins.salesPrice, coins.salesDollarPrice, coins.salesPriceText);
    readCount(item, "Quantity", coins.quantity);
    readCount(item, "SalesQuantity", coins.salesQuantity);
    readCount(item, "Icon", coins.icon);
    readTexts(item, "ProductName", coins.names);
    readTexts(item, "SalesProductName", coins.salesNames);
    readTexts(item, "Callout", coins.callouts);
    readTexts(item, "SalesCallout", coins.salesCallouts);
    readFlag(item, "SalesAvailable", coins.salesAvailable);
    coins.name = englishName(item, "ProductName");
    // While a sale is shown, only coins with SalesAvailable are listed, and all of those are
    // marked as on sale. Without a sale every coin item is listed and none is marked.
    coins.onSale = saleShown && coins.salesAvailable;
    return !saleShown || coins.salesAvailable ? &coins : nullptr;
}

CurrencyConfig::CurrencyItemConfig* buildStarterPack(const Value& item) {
    CurrencyConfig::StarterPackItemConfig& pack = catalogueRecords().starterPacks.emplace_back();
    pack.itemType = CurrencyConfig::ItemTypeStarterPack;
    readTexts(item, "ProductID", pack.productIds);
    readPrice(item, "Price", pack.price, pack.dollarPrice, pack.priceText);
    readCount(item, "Icon", pack.icon);
    // Names are nested by component and then by language: {"Bombs": {"en": "Five"}} ends up as
    // componentNames["Bombs"]["en"]. A component whose value is not an object still gets an entry,
    // with no texts in it.
    if (const Value* names = memberOf(item, "ProductName"); names != nullptr && names->IsObject()) {
        for (const auto& component : names->GetObject())
            readTexts(*names, component.name.GetString(), pack.componentNames[component.name.GetString()]);
    }
    if (const Value* quantities = memberOf(item, "Quantity");
        quantities != nullptr && quantities->IsObject()) {
        for (const auto& component : quantities->GetObject()) {
            int amount = 0;
            readCount(*quantities, component.name.GetString(), amount);
            // Zero and unreadable amounts are not stored. GetQuantity answers 0 for a missing
            // component, so its callers see no difference.
            if (amount != 0) pack.componentQuantities[component.name.GetString()] = amount;
        }
    }
    return &pack;
}

CurrencyConfig::CurrencyItemConfig* buildRecord(const std::string& group, const Value& item, bool saleShown) {
    if (group == CurrencyConfig::BombKey) return buildBomb(item);
    if (group == CurrencyConfig::ColorKey) return buildColor(item);
    if (group == CurrencyConfig::CoinsKey) return buildCoins(item, saleShown);
    // build lets only four group names through, so what is left here is the starter pack.
    return buildStarterPack(item);
}

}  // namespace

std::string CurrencyConfig::CoinItemConfig::getProductId() const {
    // The sale id is used only when the item is on sale and has one for this store; otherwise the
    // regular id serves, which may itself be empty.
    const std::string saleId = onSale ? storeIdOf(salesProductIds) : std::string();
    return !saleId.empty() ? saleId : storeIdOf(productIds);
}

std::string CurrencyConfig::StarterPackItemConfig::getProductId() const {
    return storeIdOf(productIds);
}

int CurrencyConfig::StarterPackItemConfig::GetQuantity(const std::string& component) const {
    const auto found = componentQuantities.find(component);
    return found != componentQuantities.end() ? found->second : 0;
}

CurrencyConfig& CurrencyConfig::instance() {
    static CurrencyConfig config;
    return config;
}

void CurrencyConfig::init() {}

void CurrencyConfig::init(const std::string& text, bool saleShown) {
    rapidjson::Document document;
    // Text that does not parse, or whose top level is not an object, becomes an empty object.
    // build can then walk it without a check and ends with no groups.
    if (!cocos2d::JsonReader::parse(text, document) || !document.IsObject()) document.SetObject();
    instance().build(document, saleShown);
}

void CurrencyConfig::build(const rapidjson::Value& products, bool saleShown) {
    // Only the lists go. Records from earlier builds remain, so item pointers handed out before
    // stay valid until Reset.
    _groups.clear();
    for (const auto& member : products.GetObject()) {
        const std::string group = member.name.GetString();
        if (group != BombKey && group != CoinsKey && group != ColorKey && group != StarterPackKey) continue;
        // The entry is made before the array check, so a known group with a value of the wrong
        // kind still gets an empty list.
        ItemList& list = _groups[group];
        if (!member.value.IsArray()) continue;
        for (const Value& item : member.value.GetArray()) {
            if (!item.IsObject()) continue;
            if (CurrencyItemConfig* record = buildRecord(group, item, saleShown)) list.push_back(record);
        }
    }
}

const CurrencyConfig::ItemList& CurrencyConfig::getItemsOfType(const std::string& group) {
    return instance().get(group);
}

const CurrencyConfig::ItemList& CurrencyConfig::get(const std::string& group) {
    // Asking for an unknown group adds an empty list for it. The reference lasts until the next
    // build or Reset clears the groups.
    return _groups[group];
}

CurrencyConfig::CurrencyItemConfig* CurrencyConfig::GetCurrencyItemConfigForProductId(int productId) {
    // Only listed colour packs are searched. An unavailable pack is not found here, although
    // GetProductTypeForProductId still knows its id.
    for (CurrencyItemConfig* record : getItemsOfType(ColorKey)) {
        if (record->productId == productId) return record;
    }
    return nullptr;
}

CurrencyConfig::ItemType CurrencyConfig::GetProductTypeForProductId(int productId) {
    const auto found = productIdTypeMap().find(productId);
    // An id that was never entered is reported as bombs.
    return found != productIdTypeMap().end() ? found->second : ItemTypeBombs;
}

std::string CurrencyConfig::extractName(const rapidjson::Value& item, const std::string& language) {
    if (!item.IsObject()) return "";
    const auto found = item.FindMember(language.c_str());
    return found != item.MemberEnd() && found->value.IsString() ? found->value.GetString() : "";
}

void CurrencyConfig::Reset() {
    // After this, item pointers obtained earlier are invalid, since the records themselves are
    // destroyed; the lists that point at them are emptied first.
    instance()._groups.clear();
    catalogueRecords() = CatalogueRecords();
    productIdTypeMap().clear();
}

// Dollars and cents are split from the decimal digits; below a dollar the dollars read 0, so 99 cents
// is "$0.99" and 5 cents "$0.05".
float getFloatPriceFromInt(int cents) {
    // The price is read back from its own text, past the dollar sign, so number and text come from
    // the same digits: 1234 gives "$12.34" and then 12.34.
    return std::strtof(getFloatPrice(cents).c_str() + 1, nullptr);
}

std::string getFloatPrice(int cents) {
    char text[32];
    // Two digits are always written for the cents, so 500 gives "$5.00". The largest int gives
    // "$21474836.47", well within the buffer.
    std::snprintf(text, sizeof text, "$%d.%02d", cents / 100, cents % 100);
    return text;
}
