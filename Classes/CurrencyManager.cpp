#include "CurrencyManager.h"

#include <array>
#include <cstring>

#include "BuyCoinEvent.h"
#include "CurrencyOps.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "RepeatedCall.h"
#include "SoundManager.h"
#include "Spinner.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "TitleBarIsChangingEvent.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "game/model/GameData.h"
#include "game/ui/ErrorPopup.h"

namespace {

constexpr int kBombGroup = 0;

// The reward of a correct guess for 1 to 9 coins, in order.
constexpr std::array<YondelServer::RewardType, 9> kCoinRewardToRewardId = {
    YondelServer::Reward1Coin,  YondelServer::Reward2Coins, YondelServer::Reward3Coins,
    YondelServer::Reward4Coins, YondelServer::Reward5Coins, YondelServer::Reward6Coins,
    YondelServer::Reward7Coins, YondelServer::Reward8Coins, YondelServer::Reward9Coins,
};

bool isContext(const void* context, const char* name) {
    return context != nullptr && std::strcmp(static_cast<const char*>(context), name) == 0;
}

constexpr const char* kWordListRefresh = "WordSelectNotification_WordListRefresh";
constexpr const char* kEventWordListRefresh = "WordSelectNotification_EventWordListRefresh";
constexpr const char* kRefreshFailedKey = "errors.refresh_words";

std::string activeStreak() {
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    return game != nullptr ? std::to_string(game->GetCurrentStreak()) : "0";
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
    m_spendCheck.reset();
    m_spendCheckFailures = 0;
    m_rewardsAgain.clear();
    m_spendAgain.Reset();
    m_bombs = GameConstants::GetDefaultUnsetBombvalue();
    m_wordRefreshPrice = kDefaultWordRefreshPrice;
    // Word refreshes asked for before a logout belong to the player who left.
    m_pendingRefreshes.clear();
    m_inventoryRetries = 0;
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
    YondelServer::ConsumeItem(m_bombInstanceId, static_cast<unsigned>(quantity), this,
                              kConsumeBombContext);
}

void CurrencyManager::OnCorrectGuess(int coins, unsigned long long opponentId) {
    const int amount = coins >= 1 && coins <= 9 ? coins : 1;
    YondelServer::RequestReward(kCoinRewardToRewardId[amount - 1], opponentId, "guess", "", this,
                                kRequestRewardContext, amount);
}

void CurrencyManager::Callback(YondelServerOp* op, const void* context) {
    if (isContext(context, kSpendCoinContext)) return applySpend(op);
    if (isContext(context, kSpendCheckContext)) return applySpendCheck(op);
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

void CurrencyManager::RefreshWordList(bool notify, int kind) {
    const std::string streak = activeStreak();
    if (m_coins < m_wordRefreshPrice) {
        XTracker::GetTracker()->LogCount("flows", "game_actions", "word_show", "get_bombs", "yes",
                                         streak.c_str());
        BuyCoinEvent event;
        EventManager::GetInstance()->FireEvent(&event);
        return;
    }
    XTracker::GetTracker()->LogCount("flows", "game_actions", "word_show", "bomb_use", nullptr,
                                     streak.c_str());
    // The new offer waits for the server: words shown before the spend is confirmed would be free
    // whenever the spend is refused.
    m_pendingRefreshes.push_back(!notify                  ? ""
                                 : kind == kEventWordList ? kEventWordListRefresh
                                                          : kWordListRefresh);
    spendCoins(static_cast<unsigned>(m_wordRefreshPrice), kRefreshWordReason, "");
}

bool CurrencyManager::spendCoins(unsigned amount, const std::string& reason, const std::string& detail) {
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString("server_status.refreshing_words"), false);
    YondelServer::SpendCoins(amount, reason.c_str(), detail.c_str(), this, kSpendCoinContext);
    return true;
}

void CurrencyManager::applySpend(YondelServerOp* op) {
    auto* spend = dynamic_cast<SpendCoinsOp*>(op);
    if (spend != nullptr && RepeatedCall::MayHaveBeenCarriedOut(*op)) return checkSpend(*spend);
    m_spendAgain.Reset();
    const bool refresh = spend != nullptr && spend->reason == kRefreshWordReason;
    const bool done = op->result == 1;
    const rapidjson::Value& reply = op->reply;
    const bool known =
        done && reply.IsObject() && reply.HasMember("gc_mqhr_hard") && reply["gc_mqhr_hard"].IsInt();
    const int coins = done && spend != nullptr ? m_coins - static_cast<int>(spend->quantity) : m_coins;
    endSpend(refresh, done, coins, known ? reply["gc_mqhr_hard"].GetInt() : 0);
}

void CurrencyManager::endSpend(bool refresh, bool done, int coins, int trackedBalance) {
    std::string notification;
    if (refresh && !m_pendingRefreshes.empty()) {
        notification = m_pendingRefreshes.front();
        m_pendingRefreshes.pop_front();
    }
    Spinner::GetInstance()->HideSpinner();
    if (!done) {
        if (refresh) ErrorPopup::ShowErrorMessage(kRefreshFailedKey);
        return;
    }
    setCoinCount(coins);
    XTracker::GetTracker()->LogCount("flows", "word_select_screen", "word_refresh", "purchased", nullptr,
                                     nullptr, trackedBalance);
    if (refresh) SoundManager::GetInstance()->PlaySound(SoundTrackChaChing);
    if (!notification.empty()) cocos2d::__NotificationCenter::getInstance()->postNotification(notification);
}

void CurrencyManager::checkSpend(const SpendCoinsOp& spend) {
    m_spendCheck = std::make_unique<SpendCheck>();
    m_spendCheck->quantity = static_cast<int>(spend.quantity);
    m_spendCheck->before = m_coins;
    m_spendCheck->refresh = spend.reason == kRefreshWordReason;
    m_spendCheck->again = std::make_unique<SpendCoinsOp>(spend.quantity, spend.reason.c_str(),
                                                         spend.item.c_str(), this, kSpendCoinContext);
    m_spendCheck->again->requestId = spend.requestId;
    m_spendCheckFailures = 0;
    readBackSpend();
}

void CurrencyManager::readBackSpend() {
    YondelServer::GetCurrencyBalance(this, kSpendCheckContext);
}

// The balance the spend would leave: it was done. The balance before: it was not. Any other (coins
// came or went elsewhere meanwhile): the spend goes again under its request id, and the server answers
// with its first reply if it had carried it out.
void CurrencyManager::applySpendCheck(YondelServerOp* op) {
    if (!m_spendCheck) return;
    const rapidjson::Value& reply = op->reply;
    const bool known = op->result == 1 && reply.IsObject() && reply.HasMember("gc_mqhr_hard") &&
                       reply["gc_mqhr_hard"].IsInt();
    if (!known && ++m_spendCheckFailures <= kMaxSpendCheckFailures) return readBackSpend();
    std::unique_ptr<SpendCheck> check = std::move(m_spendCheck);
    const int balance = known ? reply["gc_mqhr_hard"].GetInt() : m_coins;
    if (known && balance == check->before - check->quantity)
        return endSpend(check->refresh, true, balance, balance);
    if (known && balance != check->before && m_spendAgain.Again(std::move(check->again))) return;
    m_spendAgain.Reset();
    endSpend(check->refresh, false, m_coins, 0);
}

// The bombs used come off the count at once; the server's list, when the reply brings it, then sets
// the count. A use the server did not confirm is settled by reading the inventory back.
void CurrencyManager::applyConsumedBombs(YondelServerOp* op) {
    const auto* consumed = dynamic_cast<ConsumeItemOp*>(op);
    const int quantity = consumed != nullptr ? static_cast<int>(consumed->quantity) : 1;
    setBombCount(m_bombs > quantity ? m_bombs - quantity : 0);
    const rapidjson::Value& reply = op->reply;
    const bool listed = op->result == 1 && reply.IsObject() && reply.HasMember("inventory_items") &&
                        reply["inventory_items"].IsArray();
    if (listed) {
        for (const rapidjson::Value& item : reply["inventory_items"].GetArray()) ProcessInventoryUpdate(item);
        return;
    }
    if (op->result != 1) RefreshInventory();
}

// A reward whose reply was lost or was an error status goes again under its request id: the server
// answers with its first reply if it granted it, and grants it now if not, so it is granted once. The
// reply's balance replaces the count; a grant whose outcome stays unknown reads the balance back.
void CurrencyManager::applyReward(YondelServerOp* op) {
    const auto* reward = dynamic_cast<const RequestRewardOp*>(op);
    if (reward != nullptr && RepeatedCall::MayHaveBeenCarriedOut(*op)) {
        auto again = std::make_unique<RequestRewardOp>(reward->rewardId, reward->otherUserId,
                                                       reward->reason.c_str(), reward->coinReason, this,
                                                       kRequestRewardContext, reward->coinAmount);
        again->requestId = reward->requestId;
        std::unique_ptr<RepeatedCall>& call = m_rewardsAgain[reward->requestId];
        if (!call) call = std::make_unique<RepeatedCall>();
        if (call->Again(std::move(again))) return;
        cocos2d::log("A reward's outcome stays unknown; the balance is read back");
        m_rewardsAgain.erase(reward->requestId);
        return RefreshBalance();
    }
    if (reward != nullptr) m_rewardsAgain.erase(reward->requestId);
    if (!applyBalance(op)) RefreshBalance();
}

bool CurrencyManager::applyBalance(YondelServerOp* op) {
    if (op->result != 1) return false;
    const rapidjson::Value& reply = op->reply;
    const bool known = reply.IsObject() && reply.HasMember("gc_mqhr_hard") && reply["gc_mqhr_hard"].IsInt() &&
                       reply["gc_mqhr_hard"].GetInt() >= 0;
    // A reply without a whole balance leaves the count as it was.
    if (known) setCoinCount(reply["gc_mqhr_hard"].GetInt());
    return known;
}

void CurrencyManager::applyInventory(YondelServerOp* op) {
    const rapidjson::Value& reply = op->reply;
    const bool listed = op->result == 1 && reply.IsObject() && reply.HasMember("inventory_items") &&
                        reply["inventory_items"].IsArray();
    GameSettings::SetInventoryLoaded(true);
    if (!listed && m_inventoryRetries < kMaxInventoryRetries) {
        ++m_inventoryRetries;
        RefreshInventory();
        return;
    }
    // The last try ends the busy mark too, showing the count last known.
    if (!listed) {
        m_inventoryRetries = 0;
        TitleBarBombRefreshEvent event(0, false);
        EventManager::GetInstance()->FireEvent(&event);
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
