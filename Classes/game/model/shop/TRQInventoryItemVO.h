/*
 * Adds the values that only inventory entries carry to the shared shop item.
 */
#pragma once

#include <string>

#include "game/model/shop/TRQAbstractShopItemVO.h"

// An item of the player's inventory.
class TRQInventoryItemVO : public TRQAbstractShopItemVO {
public:
    static TRQInventoryItemVO fromJson(const TRQJsonObject& object);

    std::string guid = "empty";
    std::string type = "empty";
    int32_t paidQuantity = 0;
};
