/*
 * Builds a catalogue product from one JSON object: the shared members, then the plain numbers,
 * then the nested price, reward and modes, each of which may be absent.
 */
#include "game/model/shop/TRQShopProductVO.h"

#include "Helpers/TRQJsonArray.h"
#include "Helpers/TRQJsonObject.h"

TRQShopProductVO TRQShopProductVO::fromJson(const TRQJsonObject& object) {
    TRQShopProductVO product;
    product.readCommon(object, "key");
    product.typeId = integer(object, "typeId");
    product.categoryId = integer(object, "categoryId");
    product.instanceType = integer(object, "instanceType");
    product.quantityLimit = integer(object, "quantityLimit");
    product.hidden = integer(object, "hidden");
    product.order = integer(object, "order");
    // Without this object both prices stay 0. The built-in rainbow tool is such a case, as its
    // "originalAcquirePrice" is not read here.
    if (const auto price = object.getObject("acquirePrice")) {
        product.acquirePriceSoft = integer(*price, "soft");
        product.acquirePriceHard = integer(*price, "hard");
    }
    if (const auto reward = object.getObject("acquireReward")) {
        product.acquireRewardSoft = integer(*reward, "soft");
        product.acquireRewardHard = integer(*reward, "hard");
    }
    const auto meta = object.getObject("meta");
    const auto modes = meta ? meta->getArray("modes") : nullptr;
    // A missing "meta" or "modes" leaves a null array and an empty list.
    for (int i = 0; modes && i < modes->size(); ++i) product.modes.push_back(modes->getString(i));
    return product;
}
