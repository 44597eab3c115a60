#pragma once

#include <string>

// The shop catalogue. So far only the common head of the catalogue records exists, which shop rows
// carry and hand to a purchase; the document parsing and the four record kinds come with the shops.
class CurrencyConfig {
public:
    enum ItemType : int {
        ItemTypeBombs = 0,
        ItemTypeColors = 1,
        ItemTypeCoins = 2,
        ItemTypeStarterPack = 4,
    };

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
};
