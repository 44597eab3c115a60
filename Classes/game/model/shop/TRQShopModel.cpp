/*
 * Serves product lists from two caches. _jsonByListKey keeps the text of each list, so the bridge
 * is asked once per list, and _products keeps the product first parsed for each key. Each request
 * parses the list text again to get its order and keys, then takes known products from the second
 * cache.
 */
#include "game/model/shop/TRQShopModel.h"

#include <stdexcept>

#include "Helpers/KDBridgeGameToApp.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "Helpers/TRQJson.h"

namespace {

// The drawing tools every player has: the pencil and the rainbow tool.
const char kBuiltInTools[] = R"([
 {"key": "tool_pencil", "typeId": 5, "categoryId": 10, "instanceType": 1, "order": 1, "quantityLimit": 1,
  "acquireGrant": {"ink_pencil_04": 1, "ink_pencil_07": 1, "ink_pencil_33": 1, "ink_pencil_56": 1,
                   "ink_pencil_41": 1, "ink_pencil_80": 1, "pack_pencil_00": 1},
  "meta": {"modes": ["game", "freedraw_normal"], "assetKey": "tool_pencil"}},
 {"key": "tool_rainbow", "typeId": 5, "categoryId": 11, "instanceType": 1, "order": 9, "quantityLimit": 1,
  "hidden": 1, "originalAcquirePrice": {"hard": 50},
  "acquireGrant": {"ink_rainbow_01": 1, "ink_rainbow_02": 1, "ink_rainbow_03": 1, "ink_rainbow_04": 1,
                   "pack_rainbow_00": 1},
  "meta": {"modes": ["game", "freedraw_normal"], "assetKey": "tool_rainbow"}}
])";

}  // namespace

TRQShopModel* TRQShopModel::create() {
    auto* model = new TRQShopModel();
    // Seeds the list cache, so getShopProducts(5, -1, false) finds this text and does not ask the
    // bridge.
    model->_jsonByListKey[kBuiltInToolsKey] = kBuiltInTools;
    return model;
}

std::vector<TRQShopProductVO> TRQShopModel::getShopProducts(int type, int category, bool flag) {
    // Type 5, category -1 and a false flag give "5--1-0". The format must stay equal to
    // kBuiltInToolsKey, or the built-in tools are no longer found.
    const std::string listKey = std::to_string(type) + "-" + std::to_string(category) + "-" + (flag ? "1" : "0");
    auto found = _jsonByListKey.find(listKey);
    if (found == _jsonByListKey.end()) {
        found = _jsonByListKey.emplace(listKey, TRQBridgeGameToApp::getBridge()->getShopProducts(type, category, flag))
                    .first;
    }
    return parseProducts(found->second);
}

std::vector<TRQShopProductVO> TRQShopModel::getInksForPack(const std::string& packKey) {
    // Pack keys share the map with the list keys, so a pack key must not have the form of a list
    // key.
    auto found = _jsonByListKey.find(packKey);
    if (found == _jsonByListKey.end()) {
        found = _jsonByListKey.emplace(packKey, KDBridgeGameToApp::getBridge()->getInksForPack(packKey)).first;
    }
    return parseProducts(found->second);
}

std::vector<TRQShopProductVO> TRQShopModel::parseProducts(const std::string& text) {
    std::vector<TRQShopProductVO> products;
    const auto array = TRQJson::parseJsonStringWithRootArray(text);
    for (int i = 0; array && i < array->size(); ++i) {
        const auto element = array->getObject(i);
        if (element) products.push_back(findProductByKey(element->getString("key"), *element));
    }
    return products;
}

TRQShopProductVO TRQShopModel::findProductByKey(const std::string& key, const TRQJsonObject& object) {
    const auto found = _products.find(key);
    if (found != _products.end()) return found->second;
    const TRQShopProductVO product = TRQShopProductVO::fromJson(object);
    // Stored under the key inside the object, while the lookup uses the argument. Callers must
    // pass the object's own key, as parseProducts does, or the entry is not found again.
    _products[object.getString("key")] = product;
    return product;
}

// The first match wins. The result refers into the given vector, so it must not outlive that
// vector or a change to it.
const TRQShopProductVO& TRQShopModel::getShopProductByCategoryId(int categoryId,
                                                                 const std::vector<TRQShopProductVO>& products) {
    for (const auto& product : products) {
        if (product.categoryId == categoryId) return product;
    }
    throw std::runtime_error("No matching shop product");
}
