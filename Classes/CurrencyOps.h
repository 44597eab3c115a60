#pragma once

#include <cstdint>
#include <string>

#include "YondelServerOp.h"

// Coin balance, inventory, rewards, purchases and spending. The server keeps the balance; replies
// carry it as "gc_mqhr_hard". Reasons are percent-escaped so that no reason text can change the URL.

class CurrencyBalanceOp : public YondelServerOp {
public:
    CurrencyBalanceOp(IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class InventoryOp : public YondelServerOp {
public:
    InventoryOp(IRequestCallBack* callback, const void* context);
    int Execute() override;
};

// A reward to the player: the other-user form when another player is named, the coin-amount form
// for the any-amount reward, else the plain form.
class RequestRewardOp : public YondelServerOp {
public:
    RequestRewardOp(YondelServer::RewardType rewardId, uint64_t otherUserId, const char* reason,
                    std::string coinReason, IRequestCallBack* callback, const void* context, int coinAmount);
    int Execute() override;

    YondelServer::RewardType rewardId;
    uint64_t otherUserId;
    std::string reason;
    std::string coinReason;
    int coinAmount;
};

class RequestBombRewardOp : public YondelServerOp {
public:
    RequestBombRewardOp(int amount, const char* reason, IRequestCallBack* callback, const void* context);
    int Execute() override;

    int amount;
    std::string reason;
};

// Hands the server a purchase the store completed, so that it credits what the pack brings; the
// receipt proves the store took the money.
class StorePurchaseOp : public YondelServerOp {
public:
    StorePurchaseOp(const std::string& storeProductId, const std::string& transactionId,
                    const std::string& receipt, IRequestCallBack* callback, const void* context);
    int Execute() override;

    std::string storeProductId;
    std::string transactionId;
    std::string receipt;
};

class PurchaseProductOp : public YondelServerOp {
public:
    PurchaseProductOp(unsigned productId, unsigned quantity, unsigned price, unsigned itemCount,
                      const char* productType, IRequestCallBack* callback, const void* context);
    int Execute() override;

    unsigned productId;
    unsigned quantity;
    unsigned price;
    unsigned itemCount;
    std::string productType;
};

// The reason goes out with each space turned into "_".
class SpendCoinsOp : public YondelServerOp {
public:
    SpendCoinsOp(unsigned quantity, const char* reason, const char* item, IRequestCallBack* callback,
                 const void* context);
    int Execute() override;

    unsigned quantity;
    std::string reason;
    std::string item;
};

class ConsumeItemOp : public YondelServerOp {
public:
    ConsumeItemOp(long long inventoryItemId, unsigned quantity, IRequestCallBack* callback,
                  const void* context);
    int Execute() override;

    // Item ids run beyond 32 bits.
    long long inventoryItemId;
    unsigned quantity;
};
