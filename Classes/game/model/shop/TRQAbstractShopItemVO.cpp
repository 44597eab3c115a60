/*
 * Gives products and inventory items one shared way to read their common JSON members and to tell
 * whether a key or colour was supplied.
 */
#include "game/model/shop/TRQAbstractShopItemVO.h"

#include "Helpers/TRQJsonObject.h"

namespace {

bool isSetText(const std::string& text) {
    return !text.empty() && text != "empty";
}

}  // namespace

bool TRQAbstractShopItemVO::isSet() const {
    return isSetText(key);
}

bool TRQAbstractShopItemVO::hasColor() const {
    return isSetText(color);
}

int32_t TRQAbstractShopItemVO::integer(const TRQJsonObject& object, const char* name) {
    return static_cast<int32_t>(object.getNumber(name));
}

void TRQAbstractShopItemVO::readCommon(const TRQJsonObject& object, const char* keyMember) {
    name = object.getString("name");
    key = object.getString(keyMember);
    quantity = integer(object, "quantity");
    // The two colour members are read only when present, so an item without them keeps "empty" and
    // -1. Read unconditionally, a missing hexColor would become 0, which is a colour value of its
    // own and no longer the default.
    if (object.getIsValidKey("color")) color = object.getString("color");
    if (object.getIsValidKey("hexColor")) hexColor = integer(object, "hexColor");
    inkType = object.getString("inkType");
    toolId = integer(object, "toolId");
    visualId = object.getString("visualId");
    assetKey = object.getString("assetKey");
    assetSmall = object.getString("assetSmall");
    assetLarge = object.getString("assetLarge");
    assetDefaultSmall = object.getString("assetDefaultSmall");
    assetSmallOverlay = object.getString("assetSmallOverlay");
    assetLargeOverlay = object.getString("assetLargeOverlay");
}
