/*
 * Builds and sends the signed server requests for balance, inventory, rewards, purchases, spending
 * and item use. The entry operations at the end make an op from their arguments and execute it;
 * Execute signs a URL and sends it by GET, or by POST when values travel as JSON. Replies are not
 * read here: each constructor hands callback, context and op code to the base class, and arguments
 * that are not sent stay readable on the op.
 */
#include "CurrencyOps.h"

#include <algorithm>

#include "GameSettings.h"
#include "ServerCallText.h"

using ServerCallText::Escaped;
using ServerCallText::Start;

namespace {

// Building a std::string straight from a null pointer is undefined, so a null text becomes an
// empty one. The op gets its own copy, independent of the caller's buffer.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

CurrencyBalanceOp::CurrencyBalanceOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "CurrencyBalance", OP_CURRENCY_BALANCE) {}

// The session id is read here, not in the constructor, so the op goes out with the session of that
// moment. The temporary string lives until the URL has been formatted.
int CurrencyBalanceOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::MobileData,
                                                     "mobile_controller/currency_balance", "session_id=%s",
                                                     ServerCallText::SessionID().c_str()));
}

InventoryOp::InventoryOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "Inventory", OP_INVENTORY) {}

int InventoryOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/inventory",
                                                     "session_id=%s", ServerCallText::SessionID().c_str()));
}

RequestRewardOp::RequestRewardOp(YondelServer::RewardType rewardId, uint64_t otherUserId, const char* reason,
                                 std::string coinReason, IRequestCallBack* callback, const void* context,
                                 int coinAmount)
    : YondelServerOp(callback, context, ResponseJson, "RequestReward", OP_REQUEST_REWARD),
      rewardId(rewardId),
      otherUserId(otherUserId),
      reason(Text(reason)),
      coinReason(std::move(coinReason)),
      coinAmount(coinAmount) {}

int RequestRewardOp::Execute() {
    const char* path = "mobile_controller/reward";
    const std::string session = ServerCallText::SessionID();
    // Tested first, so the other-user form wins even for the any-amount reward, and coinAmount is
    // then not sent. The player's own id counts as nobody named: for player 42, ids 0 and 42 fall
    // through while 43 takes this branch.
    if (otherUserId != 0 && otherUserId != GameSettings::GetMobileUserID()) {
        return SendGet(YondelServer::MakeSecureSignedURL(
            YondelServer::MobileData, path, "session_id=%s&reward_id=%d&other_user_id=%lld&reason=%s",
            session.c_str(), static_cast<int>(rewardId), static_cast<long long>(otherUserId),
            Escaped(reason).c_str()));
    }
    // The one form that sends an amount; it takes its text from coinReason, where the other two
    // send reason.
    if (rewardId == YondelServer::RewardAnyCoinAmount) {
        return SendGet(YondelServer::MakeSecureSignedURL(
            YondelServer::MobileData, path, "session_id=%s&reward_id=%d&coin_amount=%d&reason=%s",
            session.c_str(), static_cast<int>(rewardId), coinAmount, Escaped(coinReason).c_str()));
    }
    return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::MobileData, path,
                                                     "session_id=%s&reward_id=%d&reason=%s", session.c_str(),
                                                     static_cast<int>(rewardId), Escaped(reason).c_str()));
}

RequestBombRewardOp::RequestBombRewardOp(int amount, const char* reason, IRequestCallBack* callback,
                                         const void* context)
    : YondelServerOp(callback, context, ResponseJson, "RequestReward", OP_REQUEST_BOMB_REWARD),
      amount(amount),
      reason(Text(reason)) {}

int RequestBombRewardOp::Execute() {
    // User and amount go in the body, the reason in the URL. An amount of 3 for player 42 gives
    // {"user_id":42,"reward_amount":3}; the 64-bit write keeps ids beyond 32 bits whole.
    const std::vector<unsigned char> body = ServerCallText::Json([this](ServerCallText::JsonWriter& writer) {
        writer.StartObject();
        writer.Key("user_id");
        writer.Int64(static_cast<int64_t>(GameSettings::GetMobileUserID()));
        writer.Key("reward_amount");
        writer.Int(amount);
        writer.EndObject();
    });
    return SendPost(YondelServer::MakeSecureSignedURL(
                        YondelServer::Main, "mobile_controller/incBombs", "session_id=%s&reason=%s",
                        ServerCallText::SessionID().c_str(), Escaped(reason).c_str()),
                    body);
}

StorePurchaseOp::StorePurchaseOp(const std::string& storeProductId, const std::string& transactionId,
                                 const std::string& receipt, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "StorePurchase", OP_STORE_PURCHASE),
      storeProductId(storeProductId),
      transactionId(transactionId),
      receipt(receipt) {}

// The three texts travel in the posted body, so they need no percent-escaping as the reasons in
// URLs do. c_str() ends each at its first zero byte, so a receipt must be plain text.
int StorePurchaseOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](ServerCallText::JsonWriter& writer) {
        writer.StartObject();
        writer.Key("store_product_id");
        writer.String(storeProductId.c_str());
        writer.Key("transaction_id");
        writer.String(transactionId.c_str());
        writer.Key("receipt");
        writer.String(receipt.c_str());
        writer.EndObject();
    });
    return SendPost(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/store_purchase",
                                                      "session_id=%s", ServerCallText::SessionID().c_str()),
                    body);
}

// Execute sends just productId and quantity. The price, itemCount and productType stay on the op,
// where the code handling the reply can read what was bought.
PurchaseProductOp::PurchaseProductOp(unsigned productId, unsigned quantity, unsigned price,
                                     unsigned itemCount, const char* productType, IRequestCallBack* callback,
                                     const void* context)
    : YondelServerOp(callback, context, ResponseJson, "PurchaseProduct", OP_PURCHASE_PRODUCT),
      productId(productId),
      quantity(quantity),
      price(price),
      itemCount(itemCount),
      productType(Text(productType)) {}

int PurchaseProductOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(
        YondelServer::Main, "mobile_controller/product_purchase", "session_id=%s&product_id=%u&quantity=%u",
        ServerCallText::SessionID().c_str(), productId, quantity));
}

SpendCoinsOp::SpendCoinsOp(unsigned quantity, const char* reason, const char* item,
                           IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "SpendCoins", OP_SPEND_COINS),
      quantity(quantity),
      reason(Text(reason)),
      item(Text(item)) {}

int SpendCoinsOp::Execute() {
    // Spaces must go before the escaping, which would otherwise encode them and leave none to
    // replace: "new word offer" goes out as new_word_offer. The member itself changes, so later
    // readers of reason see the underscores, and a second run alters nothing. The item is not
    // sent.
    std::replace(reason.begin(), reason.end(), ' ', '_');
    return SendGet(YondelServer::MakeSecureSignedURL(
        YondelServer::Main, "mobile_controller/spend_coins", "session_id=%s&quantity=%u&reason=%s",
        ServerCallText::SessionID().c_str(), quantity, Escaped(reason).c_str()));
}

ConsumeItemOp::ConsumeItemOp(long long inventoryItemId, unsigned quantity, IRequestCallBack* callback,
                             const void* context)
    : YondelServerOp(callback, context, ResponseJson, "ConsumeItem", OP_CONSUME_ITEM),
      inventoryItemId(inventoryItemId),
      quantity(quantity) {}

int ConsumeItemOp::Execute() {
    // Variadic arguments are not converted to fit the format, so %lld must match the 64-bit item
    // id and %u the unsigned quantity; change a member's type and its format together.
    return SendGet(YondelServer::MakeSecureSignedURL(
        YondelServer::Main, "mobile_controller/consume", "session_id=%s&inventory_item_id=%lld&quantity=%u",
        ServerCallText::SessionID().c_str(), inventoryItemId, quantity));
}

// --- Entry operations ---

int YondelServer::GetCurrencyBalance(IRequestCallBack* callback, const void* context) {
    return Start<CurrencyBalanceOp>(callback, context);
}
int YondelServer::LoadInventory(IRequestCallBack* callback, const void* context) {
    return Start<InventoryOp>(callback, context);
}
int YondelServer::RequestReward(RewardType rewardId, uint64_t otherUserId, const char* reason,
                                std::string coinReason, IRequestCallBack* callback, const void* context,
                                int coinAmount, const std::string& earlierRequestId) {
    // Made by hand, not through Start, because an earlier request id has to be in place before
    // Execute sends the call.
    auto* op = new RequestRewardOp(rewardId, otherUserId, reason, std::move(coinReason), callback, context,
                                   coinAmount);
    // A given id makes this the same call as the earlier one, so the server can grant it once. An
    // empty id leaves the op's own requestId as it is.
    if (!earlierRequestId.empty()) op->requestId = earlierRequestId;
    return op->Execute();
}
int YondelServer::RequestBombReward(int amount, const char* reason, IRequestCallBack* callback,
                                    const void* context) {
    return Start<RequestBombRewardOp>(amount, reason, callback, context);
}
int YondelServer::PurchaseProduct(unsigned productId, unsigned quantity, unsigned price, unsigned itemCount,
                                  const char* productType, IRequestCallBack* callback, const void* context) {
    return Start<PurchaseProductOp>(productId, quantity, price, itemCount, productType, callback, context);
}
int YondelServer::SpendCoins(unsigned quantity, const char* reason, const char* item,
                             IRequestCallBack* callback, const void* context) {
    return Start<SpendCoinsOp>(quantity, reason, item, callback, context);
}
int YondelServer::ConsumeItem(long long inventoryItemId, unsigned quantity, IRequestCallBack* callback,
                              const void* context) {
    return Start<ConsumeItemOp>(inventoryItemId, quantity, callback, context);
}
