/*
 * Holds one catalogue product as plain values on top of the shared shop item; the numbers declared
 * here start at 0 and stay so until fromJson fills them.
 */
#pragma once

#include <string>
#include <vector>

#include "game/model/shop/TRQAbstractShopItemVO.h"

// A catalogue product.
class TRQShopProductVO : public TRQAbstractShopItemVO {
public:
    static TRQShopProductVO fromJson(const TRQJsonObject& object);

    int32_t typeId = 0;
    int32_t categoryId = 0;
    int32_t instanceType = 0;
    int32_t quantityLimit = 0;
    int32_t hidden = 0;
    int32_t order = 0;
    int32_t acquirePriceSoft = 0;
    int32_t acquirePriceHard = 0;
    int32_t acquireRewardSoft = 0;
    int32_t acquireRewardHard = 0;
    std::vector<std::string> modes;
};
