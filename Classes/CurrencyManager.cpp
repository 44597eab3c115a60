#include "CurrencyManager.h"

#include <array>
#include <cstring>

#include "CurrencyOps.h"

#include "GameConstants.h"
#include "GameSettings.h"
#include "SoundManager.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "TitleBarIsChangingEvent.h"
#include "YondelServer.h"

namespace {

constexpr int kBombGroup = 0;

// The reward of a correct guess for 1 to 9 coins, in order.
constexpr std::array<YondelServer::RewardType, 9> kCoinRewardToRewardId = {
    YondelServer::Reward1Coin,   YondelServer::Reward2Coins, YondelServer::Reward3Coins,
    YondelServer::Reward4Coins,  YondelServer::Reward5Coins, YondelServer::Reward6Coins,
    YondelServer::Reward7Coins,  YondelServer::Reward8Coins, YondelServer::Reward9Coins,
};

bool isContext(const void* context, const char* name) {
    return context != nullptr && std::strcmp(static_cast<const char*>(context), name) == 0;
}

int productTypeOf(int productId) {
    const auto& productType = CurrencyManager::GetLinks().productType;
    return productType ? productType(productId) : kBombGroup;
}

}  // namespace

CurrencyManager* CurrencyManager::GetInstance() {
    static CurrencyManager* instance = new CurrencyManager();
    return instance;
}

CurrencyManager::Links& CurrencyManager::GetLinks() {
    static Links links;
    return links;
}

CurrencyManager::CurrencyManager() {
    Reset();
}

void CurrencyManager::Reset() {
    m_bombs = GameConstants::GetDefaultUnsetBombvalue();
}

void CurrencyManager::initCoins(int coins) {
    setCoinCount(coins);
}

void CurrencyManager::setCoinCount(int coins) {
    const bool earned = coins > m_coins;
    m_coins = coins;
    if (earned) SoundManager::GetInstance()->PlaySound(SoundTrackEarn);
    TitleBarCoinRefreshEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

void CurrencyManager::setBombCount(int bombs) {
    m_bombs = bombs;
    TitleBarBombRefreshEvent event(bombs, true);
    EventManager::GetInstance()->FireEvent(&event);
}

void CurrencyManager::RefreshInventory() {
    TitleBarIsChangingEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    YondelServer::LoadInventory(this, kLoadInventoryContext);
}

void CurrencyManager::RefreshBalance() {
    YondelServer::GetCurrencyBalance(this, kRefreshBalanceContext);
}

void CurrencyManager::ConsumeBomb(int quantity) {
    if (m_bombs <= 0) return;
    YondelServer::ConsumeItem(static_cast<unsigned>(m_bombInstanceId), static_cast<unsigned>(quantity), this,
                              kConsumeBombContext);
}

void CurrencyManager::OnCorrectGuess(int coins, unsigned long long opponentId) {
    const int amount = coins >= 1 && coins <= 9 ? coins : 1;
    YondelServer::RequestReward(kCoinRewardToRewardId[amount - 1], opponentId, "guess", "", this,
                                kRequestRewardContext, amount);
}

void CurrencyManager::Callback(YondelServerOp* op, const void* context) {
    if (isContext(context, kLoadInventoryContext)) {
        applyInventory(op);
    } else if (isContext(context, kRefreshBalanceContext)) {
        applyBalance(op);
    } else if (isContext(context, kConsumeBombContext)) {
        applyConsumedBombs(op);
    } else if (isContext(context, kRequestRewardContext)) {
        applyReward(op);
    }
}

// The server's answer is not waited for: the next inventory reload brings its count back.
void CurrencyManager::applyConsumedBombs(YondelServerOp* op) {
    const auto* consumed = dynamic_cast<ConsumeItemOp*>(op);
    const int quantity = consumed != nullptr ? static_cast<int>(consumed->quantity) : 1;
    setBombCount(m_bombs > quantity ? m_bombs - quantity : 0);
}

void CurrencyManager::applyReward(YondelServerOp* op) {
    applyBalance(op);
}

void CurrencyManager::applyBalance(YondelServerOp* op) {
    if (op->result != 1) return;
    const rapidjson::Value& reply = op->reply;
    const bool known = reply.IsObject() && reply.HasMember("gc_mqhr_hard") && reply["gc_mqhr_hard"].IsInt();
    setCoinCount(known ? reply["gc_mqhr_hard"].GetInt() : 0);
}

void CurrencyManager::applyInventory(YondelServerOp* op) {
    const rapidjson::Value& reply = op->reply;
    const bool listed = op->result == 1 && reply.IsObject() && reply.HasMember("inventory_items") &&
                        reply["inventory_items"].IsArray();
    GameSettings::SetInventoryLoaded(true);
    if (!listed) {
        if (m_inventoryRetries >= kMaxInventoryRetries) return;
        ++m_inventoryRetries;
        RefreshInventory();
        return;
    }
    m_inventoryRetries = 0;
    for (const rapidjson::Value& item : reply["inventory_items"].GetArray()) ProcessInventoryUpdate(item);
    if (m_bombs == GameConstants::GetDefaultUnsetBombvalue()) m_bombs = 0;
    TitleBarBombRefreshEvent event(0, false);
    EventManager::GetInstance()->FireEvent(&event);
}

void CurrencyManager::ProcessInventoryUpdate(const rapidjson::Value& item) {
    if (!item.IsObject() || !item.HasMember("product_id") || !item.HasMember("inventory_item_id")) return;
    if (!item["product_id"].IsInt() || !item["inventory_item_id"].IsInt64()) return;
    if (productTypeOf(item["product_id"].GetInt()) != kBombGroup) return;
    const bool counted = item.HasMember("quantity") && item["quantity"].IsInt();
    const int quantity = counted ? item["quantity"].GetInt() : 1;
    setBombCount(quantity == GameConstants::GetDefaultUnsetBombvalue() ? 0 : quantity);
    m_bombInstanceId = item["inventory_item_id"].GetInt64();
}
