#pragma once

#include <map>
#include <string>

namespace gameserver {

// What coins buy, read from the "products" section the post-login document carries: bomb packs add
// their bombs to the player's one bomb item, a colour pack is an item the player owns once.
class Catalogue {
public:
    struct Pack {
        long long price = 0;
        long long bombs = 0;
        bool colours = false;
    };

    explicit Catalogue(const std::string& products);
    // Null for an id no pack has.
    const Pack* Find(long long productId) const;

    // The default section: bomb packs 101 and 102, colour packs 201 and 202, three coin packs and the
    // starter pack for the store.
    static const std::string& DefaultProducts();

private:
    std::map<long long, Pack> _packs;
};

}  // namespace gameserver
