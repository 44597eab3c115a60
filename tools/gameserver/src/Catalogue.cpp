/*
 * Turns the "products" JSON into two lookups: packs bought with coins, by number, and packs bought
 * for money, by store id. The constructor does all the parsing, and the finders only read the maps
 * afterwards. Entries with missing or malformed fields are skipped one by one, so one bad entry
 * does not cost the others. Text that is no JSON object leaves the catalogue empty, and every
 * lookup then gives null.
 */
#include "Catalogue.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <utility>

#include "base/JsonReader.h"

namespace gameserver {

namespace {

// A whole non-negative number of a pack's member, or -1.
long long PackNumber(const rapidjson::Value& item, const char* name) {
    // FindMember needs a JSON object, so callers check IsObject on the item first.
    const auto member = item.FindMember(name);
    // Fractions, quoted numbers and values beyond 64 bits fail IsInt64, so they give -1 just like
    // a missing member.
    if (member == item.MemberEnd() || !member->value.IsInt64() || member->value.GetInt64() < 0) return -1;
    return member->value.GetInt64();
}

// The store id of a language-keyed member ({"ios": "coins_100"}), or empty.
std::string StoreId(const rapidjson::Value& item, const char* name) {
    const auto member = item.FindMember(name);
    if (member == item.MemberEnd() || !member->value.IsObject()) return std::string();
    const auto ios = member->value.FindMember("ios");
    return ios != member->value.MemberEnd() && ios->value.IsString() ? ios->value.GetString() : std::string();
}

// Reads one part of a pack whose "Quantity" is an object rather than a number. A part that is
// absent or malformed counts as 0: {"Coins":200} gives 0 for "Bombs", because the -1 of PackNumber
// is raised to 0.
long long ComponentNumber(const rapidjson::Value& item, const char* component) {
    const auto quantity = item.FindMember("Quantity");
    if (quantity == item.MemberEnd() || !quantity->value.IsObject()) return 0;
    return std::max(0LL, PackNumber(quantity->value, component));
}

}  // namespace

Catalogue::Catalogue(const std::string& products) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(products, document) || !document.IsObject()) return;
    for (const char* group : {"Bombs", "Colors"}) {
        const auto items = std::as_const(document).FindMember(group);
        if (items == std::as_const(document).MemberEnd() || !items->value.IsArray()) continue;
        // The two group names differ in their first letter, which is enough to tell them apart.
        const bool colours = group[0] == 'C';
        for (const rapidjson::Value& item : items->value.GetArray()) {
            if (!item.IsObject()) continue;
            const long long id = PackNumber(item, "ProductID");
            const long long price = PackNumber(item, "Price");
            // Colour packs carry no "Quantity", so reading it would give -1 and the check below
            // would drop them.
            const long long bombs = colours ? 0 : PackNumber(item, "Quantity");
            // A price of 0 is accepted, but an id must be positive.
            if (id <= 0 || price < 0 || bombs < 0) continue;
            // A later entry with the same id replaces the earlier one, also across the two groups.
            _packs[id] = Pack{price, bombs, colours};
            if (colours) _colourPackIds.push_back(id);
        }
    }
    readStorePacks(document);
}

// Fills the store packs from "Coins" and "StarterPack". Either section may be missing without
// affecting the other.
void Catalogue::readStorePacks(const rapidjson::Value& document) {
    const auto coins = document.FindMember("Coins");
    if (coins != document.MemberEnd() && coins->value.IsArray()) {
        for (const rapidjson::Value& item : coins->value.GetArray()) {
            if (!item.IsObject()) continue;
            const std::string id = StoreId(item, "ProductID");
            const long long quantity = PackNumber(item, "Quantity");
            if (!id.empty() && quantity > 0) _storePacks[id] = StorePack{quantity, 0, 0};
            // The sale version is judged apart from the regular one and stored under its own id:
            // in the default section "coins_100" brings 100 coins and "coins_100_sale" brings 150.
            const std::string saleId = StoreId(item, "SalesProductID");
            const long long saleQuantity = PackNumber(item, "SalesQuantity");
            if (!saleId.empty() && saleQuantity > 0) _storePacks[saleId] = StorePack{saleQuantity, 0, 0};
        }
    }
    const auto starter = document.FindMember("StarterPack");
    if (starter == document.MemberEnd() || !starter->value.IsArray()) return;
    for (const rapidjson::Value& item : starter->value.GetArray()) {
        if (!item.IsObject()) continue;
        const std::string id = StoreId(item, "ProductID");
        if (id.empty()) continue;
        // Here the quantity is split by kind: the default starter pack becomes 200 coins, 5 bombs
        // and 1 colour pack.
        _storePacks[id] = StorePack{ComponentNumber(item, "Coins"), ComponentNumber(item, "Bombs"),
                                    ComponentNumber(item, "Colors")};
    }
}

const Catalogue::StorePack* Catalogue::FindStorePack(const std::string& storeProductId) const {
    const auto found = _storePacks.find(storeProductId);
    return found != _storePacks.end() ? &found->second : nullptr;
}

// The pointer leads into the map, which does not change after construction, so it holds as long as
// the catalogue lives.
const Catalogue::Pack* Catalogue::Find(long long productId) const {
    const auto found = _packs.find(productId);
    return found != _packs.end() ? &found->second : nullptr;
}

const std::string& Catalogue::DefaultProducts() {
    // Built once on the first call, so the returned reference stays valid. The raw pieces join
    // into one JSON text, so commas and brackets must match across them.
    static const std::string kProducts =
        R"({"Bombs":[)"
        R"({"ProductID":101,"Price":20,"Quantity":3,"ProductName":{"en":"3 Bombs"}},)"
        R"({"ProductID":102,"Price":50,"Quantity":10,"ProductName":{"en":"10 Bombs"},"Callout":{"en":"Best value"}}],)"
        R"("Colors":[)"
        R"({"ProductID":201,"Price":30,"Colors":["E53935","FDD835","1E88E5"],"Name":{"en":"Primary"},"Available":true},)"
        R"({"ProductID":202,"Price":40,"Colors":["8E24AA","43A047","FB8C00","6D4C41"],"Name":{"en":"Garden"},)"
        R"("Available":true}],)"
        R"("Coins":[)"
        R"({"ProductID":{"ios":"coins_100"},"SalesProductID":{"ios":"coins_100_sale"},"Price":199,"SalesPrice":99,)"
        R"("Quantity":100,"SalesQuantity":150,"Icon":0,"ProductName":{"en":"100 Coins"},"SalesAvailable":true},)"
        R"({"ProductID":{"ios":"coins_300"},"Price":499,"Quantity":300,"Icon":1,"ProductName":{"en":"300 Coins"},)"
        R"("SalesAvailable":false},)"
        R"({"ProductID":{"ios":"coins_1000"},"Price":1299,"Quantity":1000,"Icon":2,"ProductName":{"en":"1000 Coins"},)"
        R"("SalesAvailable":false}],)"
        R"("StarterPack":[{"ProductID":{"ios":"starter_pack"},"Price":299,"Icon":0,)"
        R"("ProductName":{"Coins":{"en_us":"Coins"},"Bombs":{"en_us":"Bombs"},"Colors":{"en_us":"Colours"}},)"
        R"("Quantity":{"Coins":200,"Bombs":5,"Colors":1}}]})";
    return kProducts;
}

}  // namespace gameserver
