#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

namespace gameserver {

// What coins buy, read from the "products" section the post-login document carries: bomb packs add
// their bombs to the player's one bomb item, a colour pack is an item the player owns once. Also what
// the store sells for money, by store product id: the coin packs (their sale versions with the sale
// quantity) and the starter pack.
class Catalogue {
public:
    struct Pack {
        long long price = 0;
        long long bombs = 0;
        bool colours = false;
    };

    // What a store purchase brings: coins, bombs, and as many colour packs the player lacks.
    struct StorePack {
        long long coins = 0;
        long long bombs = 0;
        long long colourPacks = 0;
    };

    explicit Catalogue(const std::string& products);
    // Null for an id no pack has.
    const Pack* Find(long long productId) const;
    const StorePack* FindStorePack(const std::string& storeProductId) const;
    // The colour packs in the section's order.
    const std::vector<long long>& ColourPackIds() const { return _colourPackIds; }

    // The default section: bomb packs 101 and 102, colour packs 201 and 202, three coin packs and the
    // starter pack for the store.
    static const std::string& DefaultProducts();

private:
    void readStorePacks(const rapidjson::Value& document);

    std::map<long long, Pack> _packs;
    std::map<std::string, StorePack> _storePacks;
    std::vector<long long> _colourPackIds;
};

}  // namespace gameserver
