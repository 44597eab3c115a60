#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/model/AbstractModel.h"
#include "game/model/shop/TRQShopProductVO.h"

// The product catalogue, as the host hands it over, parsed once per product key.
class TRQShopModel : public AbstractModel {
public:
    // The list key of the built-in tool list: type 5, every category, flag off.
    static constexpr const char* kBuiltInToolsKey = "5--1-0";

    static TRQShopModel* create();

    std::vector<TRQShopProductVO> getShopProducts(int type, int category, bool flag);
    std::vector<TRQShopProductVO> getInksForPack(const std::string& packKey);
    std::vector<TRQShopProductVO> parseProducts(const std::string& text);
    TRQShopProductVO findProductByKey(const std::string& key, const TRQJsonObject& object);
    // Throws std::runtime_error when no product of the list has the category.
    static const TRQShopProductVO& getShopProductByCategoryId(int categoryId,
                                                              const std::vector<TRQShopProductVO>& products);

private:
    std::map<std::string, TRQShopProductVO> _products;
    std::map<std::string, std::string> _jsonByListKey;
};
