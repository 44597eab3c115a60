#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/model/AbstractModel.h"
#include "game/model/shop/TRQInventoryItemVO.h"

// The current player's items, as the host hands them over, parsed once per product key.
class TRQInventoryModel : public AbstractModel {
public:
    static TRQInventoryModel* create() { return new TRQInventoryModel(); }

    std::vector<TRQInventoryItemVO> getCurrentUserInventoryItems(int type, int category);
    TRQInventoryItemVO findItemByKey(const std::string& key, const TRQJsonObject& object);
    std::vector<TRQInventoryItemVO> getTools();
    std::vector<TRQInventoryItemVO> getItemsForCategory(int category, int type);

private:
    std::map<std::string, TRQInventoryItemVO> _items;
};
