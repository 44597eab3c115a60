/*
 * Asks the bridge for the inventory text on each request and turns it into items, reusing the item
 * already stored for a product key.
 */
#include "game/model/shop/TRQInventoryModel.h"

#include "Helpers/TRQBridgeGameToApp.h"
#include "Helpers/TRQJson.h"

std::vector<TRQInventoryItemVO> TRQInventoryModel::getCurrentUserInventoryItems(int type, int category) {
    std::vector<TRQInventoryItemVO> items;
    const auto array = TRQJson::parseJsonStringWithRootArray(
        TRQBridgeGameToApp::getBridge()->getCurrentUserInventoryItems(type, category));
    // Without a parsed array the loop does not run and the list stays empty; elements that are not
    // objects are skipped.
    for (int i = 0; array && i < array->size(); ++i) {
        const auto element = array->getObject(i);
        if (element) items.push_back(findItemByKey(element->getString("productKey"), *element));
    }
    return items;
}

TRQInventoryItemVO TRQInventoryModel::findItemByKey(const std::string& key, const TRQJsonObject& object) {
    const auto found = _items.find(key);
    if (found != _items.end()) return found->second;
    const TRQInventoryItemVO item = TRQInventoryItemVO::fromJson(object);
    _items[object.getString("productKey")] = item;
    return item;
}

std::vector<TRQInventoryItemVO> TRQInventoryModel::getTools() {
    return getCurrentUserInventoryItems(5, -1);
}

std::vector<TRQInventoryItemVO> TRQInventoryModel::getItemsForCategory(int category, int type) {
    // Here -1 means no category and gives an empty list without asking the bridge, while getTools
    // passes -1 on to it.
    if (category == -1) return {};
    return getCurrentUserInventoryItems(type, category);
}
