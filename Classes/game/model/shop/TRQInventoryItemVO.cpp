/*
 * Builds an inventory item from one JSON object, with the shared key taken from the member
 * "productKey".
 */
#include "game/model/shop/TRQInventoryItemVO.h"

#include "Helpers/TRQJsonObject.h"

TRQInventoryItemVO TRQInventoryItemVO::fromJson(const TRQJsonObject& object) {
    TRQInventoryItemVO item;
    item.readCommon(object, "productKey");
    item.guid = object.getString("guid");
    item.type = object.getString("type");
    item.paidQuantity = integer(object, "paidQuantity");
    return item;
}
