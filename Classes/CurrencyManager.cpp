#include "CurrencyManager.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "AdManager.h"
#include "BuyCoinEvent.h"
#include "ColorBoughtEvent.h"
#include "CurrencyOps.h"
#include "EconomyOutbox.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "PlatformStore.h"
#include "SoundManager.h"
#include "Spinner.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "TitleBarIsChangingEvent.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "game/model/GameData.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"

namespace {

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

// The coins of each fixed-amount reward.
const std::map<int, YondelServer::RewardType>& toRewardId() {
    static const std::map<int, YondelServer::RewardType> rewards = {
        {1, YondelServer::Reward1Coin},      {2, YondelServer::Reward2Coins},
        {3, YondelServer::Reward3Coins},     {4, YondelServer::Reward4Coins},
        {5, YondelServer::Reward5Coins},     {6, YondelServer::Reward6Coins},
        {7, YondelServer::Reward7Coins},     {8, YondelServer::Reward8Coins},
        {9, YondelServer::Reward9Coins},     {10, YondelServer::Reward10Coins},
        {20, YondelServer::Reward20Coins},   {30, YondelServer::Reward30Coins},
        {40, YondelServer::Reward40Coins},   {50, YondelServer::Reward50Coins},
        {60, YondelServer::Reward60Coins},   {70, YondelServer::Reward70Coins},
        {80, YondelServer::Reward80Coins},   {90, YondelServer::Reward90Coins},
        {100, YondelServer::Reward100Coins},
    };
    return rewards;
}

bool inRewardTable(int coins) {
    return toRewardId().count(coins) != 0;
}

// A balance or count the server sent: a whole number from 0 to 2^31 - 1; anything else (a text, a
// negative or huge number) is no answer.
bool countOf(const rapidjson::Value& object, const char* name, int& count) {
    if (!object.IsObject()) return false;
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsInt() || member->value.GetInt() < 0) return false;
    count = member->value.GetInt();
    return true;
}

// A purchase or spend keeps the busy overlay up until it ends.
bool showsBusy(const YondelServerOp& op) {
    return dynamic_cast<const PurchaseProductOp*>(&op) != nullptr ||
           dynamic_cast<const SpendCoinsOp*>(&op) != nullptr ||
           dynamic_cast<const StorePurchaseOp*>(&op) != nullptr;
}

// A store id, transaction id or receipt that fits the settings line it is kept in: 1 to 64 printable
// characters without blanks.
bool isStoreField(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

}  // namespace

CurrencyManager* CurrencyManager::GetInstance() {
    static CurrencyManager* instance = new CurrencyManager();
    return instance;
}

CurrencyManager::CurrencyManager() {
    Reset();
}

void CurrencyManager::Reset() {
    // Replies still on their way belong to the player who left; so does the busy overlay of a
    // purchase or spend among them. (An operation may have ended without calling back: its entry is
    // only compared, never followed.)
    const bool busy =
        std::any_of(m_live.begin(), m_live.end(), [](const auto& call) { return call.second; }) ||
        std::any_of(m_economy.begin(), m_economy.end(), [](const auto& call) { return call.second; });
    // A store purchase still out keeps the overlay up too; its answer is kept for the player's next login.
    if (busy || PlatformStore::IsPurchasing()) Spinner::GetInstance()->HideSpinner();
    ++m_generation;
    m_live.clear();
    m_economy.clear();
    // The player's calls still owed stay on disk for his next login.
    EconomyOutbox::GetInstance()->Pause();
    m_colorPacks.clear();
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
    send(new InventoryOp(this, kLoadInventoryContext));
}

void CurrencyManager::RefreshBalance() {
    send(new CurrencyBalanceOp(this, kRefreshBalanceContext));
}

// A call that changes the balance or the items is kept until the server has answered it for good;
// reads go as they are.
void CurrencyManager::send(YondelServerOp* op) {
    if (!op->requestId.empty() && YondelServerOp::ChangesServerState(op->operation)) {
        m_economy[op->requestId] = showsBusy(*op);
        EconomyOutbox::GetInstance()->Post(op);
        return;
    }
    m_live[op] = showsBusy(*op);
    op->Execute();
}

bool CurrencyManager::HasCallsOut() const {
    return !m_live.empty() || !m_economy.empty() || EconomyOutbox::GetInstance()->IsBusy();
}

void CurrencyManager::ConsumeBomb(int quantity) {
    if (m_bombs <= 0) return;
    send(new ConsumeItemOp(m_bombInstanceId, static_cast<unsigned>(quantity), this, kConsumeBombContext));
}

void CurrencyManager::OnCorrectGuess(int coins, unsigned long long opponentId) {
    const int amount = coins >= 1 && coins <= 9 ? coins : 1;
    send(new RequestRewardOp(kCoinRewardToRewardId[amount - 1], opponentId, "guess", "", this,
                             kRequestRewardContext, amount));
}

void CurrencyManager::OnBadgeUnlocked(int coins) {
    const int amount = inRewardTable(coins) ? coins : 1;
    requestCoins(toRewardId().at(amount), amount, "badge-unlocked", kRequestRewardBadgeContext);
    setCoinCount(m_coins + amount);
}

void CurrencyManager::OnChallengeGuessed(int coins) {
    const int amount = inRewardTable(coins) ? coins : 1;
    requestCoins(toRewardId().at(amount), amount, "challenge-guess", kRequestChallengeRewardContext);
}

void CurrencyManager::OnEventChallengeGuessed(int coins, int bombs) {
    const bool listed = inRewardTable(coins);
    if (listed) {
        requestCoins(toRewardId().at(coins), coins, "event-challenge-guess",
                     kRequestEventChallengeRewardContext);
    }
    // The coin event fires even for an amount that brings nothing.
    setCoinCount(m_coins + (listed ? coins : 0));
    if (bombs > 0) requestBombs(bombs, "event-challenge-complete", kRequestEventChallengeRewardContext);
}

void CurrencyManager::RewardCoinsAndBombs(int coins, int bombs, const std::string& reason,
                                          const std::string& requestId) {
    const bool coinsAsked = coins > 0 && inRewardTable(coins);
    if (coinsAsked) {
        requestCoins(toRewardId().at(coins), coins, reason.c_str(), kRewardCoinsAndBombsContext, requestId);
        setCoinCount(m_coins + coins);
    }
    // One request id names one call: the bombs go under their own when the coins took it.
    if (bombs > 0)
        requestBombs(bombs, reason.c_str(), kRewardCoinsAndBombsContext, coinsAsked ? "" : requestId);
}

void CurrencyManager::GrantStreakChallengeReward(int coins, int bombs, const std::string& reason) {
    if (coins > 0) {
        send(new RequestRewardOp(YondelServer::RewardAnyCoinAmount, 0, reason.c_str(), reason, this,
                                 kRewardCoinsAndBombsContext, coins));
        setCoinCount(m_coins + coins);
    }
    if (bombs > 0) requestBombs(bombs, reason.c_str(), kRewardCoinsAndBombsContext);
}

void CurrencyManager::requestCoins(YondelServer::RewardType rewardId, int coins, const char* reason,
                                   const char* context, const std::string& requestId) {
    auto* op = new RequestRewardOp(rewardId, 0, reason, "", this, context, coins);
    if (!requestId.empty()) op->requestId = requestId;
    send(op);
}

// The bombs show at once; the reply's count then replaces them.
void CurrencyManager::requestBombs(int bombs, const char* reason, const char* context,
                                   const std::string& requestId) {
    auto* op = new RequestBombRewardOp(bombs, reason, this, context);
    if (!requestId.empty()) op->requestId = requestId;
    send(op);
    const int known = m_bombs == GameConstants::GetDefaultUnsetBombvalue() ? 0 : m_bombs;
    setBombCount(known + bombs);
}

bool CurrencyManager::hasColorPack(int productId) const {
    return std::find(m_colorPacks.begin(), m_colorPacks.end(), productId) != m_colorPacks.end();
}

bool CurrencyManager::PurchaseItem(CurrencyConfig::CurrencyItemConfig* item) {
    if (item == nullptr) return false;
    switch (item->itemType) {
        case CurrencyConfig::ItemTypeBombs:
            if (item->name == kRewardedVideoName) {
                AdManager::PlayBombRewardAd("");
                return false;
            }
            return PurchaseBomb(static_cast<CurrencyConfig::BombItemConfig*>(item));
        case CurrencyConfig::ItemTypeColors:
            return PurchaseColor(static_cast<CurrencyConfig::ColorItemConfig*>(item));
        case CurrencyConfig::ItemTypeCoins:
            if (item->name == kRewardedVideoName) {
                AdManager::PlayCoinRewardAd("");
            } else {
                PurchaseCoins(static_cast<CurrencyConfig::CoinItemConfig*>(item));
            }
            return false;
        case CurrencyConfig::ItemTypeStarterPack:
            PurchaseStarterPack(static_cast<CurrencyConfig::StarterPackItemConfig*>(item));
            return false;
    }
    return false;
}

bool CurrencyManager::PurchaseBomb(CurrencyConfig::BombItemConfig* item) {
    if (item == nullptr || m_coins < item->price) return false;
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString("server_status.finalize_purchase"), false);
    send(new PurchaseProductOp(static_cast<unsigned>(item->productId), 1, static_cast<unsigned>(item->price),
                               static_cast<unsigned>(item->quantity), "Bomb", this, kPurchaseBombContext));
    return true;
}

bool CurrencyManager::PurchaseColor(CurrencyConfig::ColorItemConfig* item) {
    if (item == nullptr) return false;
    if (hasColorPack(item->productId)) return true;
    if (m_coins < item->price) {
        BuyCoinEvent event;
        EventManager::GetInstance()->FireEvent(&event);
        return false;
    }
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString("server_status.finalize_purchase"), false);
    send(new PurchaseProductOp(static_cast<unsigned>(item->productId), 1, static_cast<unsigned>(item->price),
                               static_cast<unsigned>(item->quantity), "colors", this, kPurchaseColorContext));
    return true;
}

void CurrencyManager::PurchaseCoins(CurrencyConfig::CoinItemConfig* item) {
    if (item == nullptr) return;
    handToStore(item->getProductId());
}

void CurrencyManager::PurchaseStarterPack(CurrencyConfig::StarterPackItemConfig* item) {
    if (item == nullptr) return;
    handToStore(item->getProductId());
}

void CurrencyManager::handToStore(const std::string& storeProductId) {
    if (!isStoreField(storeProductId)) {
        cocos2d::log("CurrencyManager: a store product id the store cannot take");
        return;
    }
    const unsigned long long buyer = GameSettings::GetMobileUserID();
    const unsigned generation = m_generation;
    const bool started = PlatformStore::Purchase(
        storeProductId, [this, storeProductId, buyer, generation](const PlatformStore::Result& result) {
            storeAnswered(storeProductId, buyer, generation, result.transactionId, result.receipt,
                          result.outcome == PlatformStore::Outcome::Completed,
                          result.outcome == PlatformStore::Outcome::Refused);
        });
    // One purchase at a time: a tap while one is out buys nothing more.
    if (!started) return;
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString("server_status.finalize_purchase"), false);
}

// The player paid: the purchase is kept before it goes to the server, so that a restart before the
// server's answer hands it over again. A player who logged out meanwhile gets it at his next login.
void CurrencyManager::storeAnswered(const std::string& storeProductId, unsigned long long buyer,
                                    unsigned generation, const std::string& transactionId,
                                    const std::string& receipt, bool completed, bool refused) {
    const bool current = generation == m_generation;
    if (!completed) {
        if (current) Spinner::GetInstance()->HideSpinner();
        if (current && refused) ErrorPopup::ShowErrorMessage(kPurchaseFailedKey);
        return;
    }
    if (!isStoreField(transactionId) || !isStoreField(receipt)) {
        if (current) Spinner::GetInstance()->HideSpinner();
        cocos2d::log("CurrencyManager: the store's answer cannot be handed over");
        return;
    }
    // Kept before it goes; a buyer who logged out meanwhile has it sent at his next login.
    auto* op = new StorePurchaseOp(storeProductId, transactionId, receipt, this, kStorePurchaseContext);
    op->requestId = YondelServer::NewRequestId();
    if (buyer == GameSettings::GetMobileUserID()) m_economy[op->requestId] = current;
    EconomyOutbox::GetInstance()->PostFor(buyer, op);
}

// Purchases an earlier version kept in the settings join the outbox; then every call the player's
// earlier runs or logins left waiting goes out.
void CurrencyManager::SendPendingStorePurchases() {
    for (const PendingStorePurchase& purchase : readPendingStorePurchases()) {
        auto* op = new StorePurchaseOp(purchase.storeProductId, purchase.transactionId, purchase.receipt,
                                       this, kStorePurchaseContext);
        op->requestId = purchase.requestId;
        EconomyOutbox::GetInstance()->KeepFor(purchase.userId, op);
    }
    GameSettings::SetPendingStorePurchases("");
    // The invite grants of earlier runs are told to their manager again before they go.
    InviteManager::GetInstance()->ResumeStoredGrants();
    EconomyOutbox::GetInstance()->SendWaiting();
}

// Credited: the reply's balance and items, and the payment stamped in the player's record. Refused for
// good (a forged or reused receipt, an unknown product): nothing is credited and the counts are read
// back.
void CurrencyManager::endStorePurchase(YondelServerOp* op) {
    const auto* store = dynamic_cast<const StorePurchaseOp*>(op);
    if (store == nullptr) return;
    if (op->result == 1) {
        if (UserData* user = UserManager::GetInstance()->GetLocalUserData())
            user->UpdatePurchase(store->storeProductId.c_str());
        if (applyConfirmed(op)) return;
    }
    ReadBack();
}

std::vector<CurrencyManager::PendingStorePurchase> CurrencyManager::readPendingStorePurchases() {
    std::vector<PendingStorePurchase> purchases;
    std::istringstream lines(GameSettings::GetPendingStorePurchases());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        PendingStorePurchase purchase;
        std::string user;
        if (!std::getline(fields, user, '\t') || !std::getline(fields, purchase.storeProductId, '\t') ||
            !std::getline(fields, purchase.transactionId, '\t') ||
            !std::getline(fields, purchase.receipt, '\t') || !std::getline(fields, purchase.requestId)) {
            continue;
        }
        purchase.userId = std::strtoull(user.c_str(), nullptr, 10);
        if (purchase.userId != 0) purchases.push_back(purchase);
    }
    return purchases;
}

void CurrencyManager::Callback(YondelServerOp* op, const void* context) {
    // An answer for a player who has left since is dropped.
    const bool economy = !op->requestId.empty() && m_economy.erase(op->requestId) != 0;
    if (!economy && m_live.erase(op) == 0) return;
    const auto* purchase = dynamic_cast<const PurchaseProductOp*>(op);
    XTracker::GetTracker()->logEconomy(purchase != nullptr ? -static_cast<int>(purchase->price) : 0, "coins",
                                       m_coins, "spent", "vgoods", "paid_spent");
    if (isContext(context, kSpendCoinContext)) return applySpend(op);
    if (isContext(context, kLoadInventoryContext)) {
        applyInventory(op);
    } else if (isContext(context, kRefreshBalanceContext)) {
        applyBalance(op);
    } else if (isContext(context, kConsumeBombContext)) {
        applyConsumedBombs(op);
    } else {
        applyChange(op, context);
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
    send(new SpendCoinsOp(amount, reason.c_str(), detail.c_str(), this, kSpendCoinContext));
    return true;
}

void CurrencyManager::applySpend(YondelServerOp* op) {
    auto* spend = dynamic_cast<SpendCoinsOp*>(op);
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
    if (refresh) {
        SoundManager::GetInstance()->PlaySound(SoundTrackChaChing);
        XTracker::GetTracker()->logGoodsUse("bomb", "consumable", "bomb", "word", "", -1, m_bombs);
    }
    if (!notification.empty()) cocos2d::__NotificationCenter::getInstance()->postNotification(notification);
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

// A purchase or grant answered for good (the outbox sent it again until then). Confirmed, the reply's
// balance and items replace the counts; refused, both are read back.
void CurrencyManager::applyChange(YondelServerOp* op, const void* context) {
    const bool purchase = isContext(context, kPurchaseBombContext) ||
                          isContext(context, kPurchaseColorContext) ||
                          isContext(context, kStorePurchaseContext);
    if (purchase) Spinner::GetInstance()->HideSpinner();
    if (isContext(context, kStorePurchaseContext)) return endStorePurchase(op);
    if (op->result != 1) return ReadBack();
    if (!applyConfirmed(op)) ReadBack();
    if (auto* bought = dynamic_cast<PurchaseProductOp*>(op);
        bought && isContext(context, kPurchaseColorContext))
        applyColorBought(*bought);
    trackReward(*op, context);
}

bool CurrencyManager::applyConfirmed(YondelServerOp* op) {
    const rapidjson::Value& reply = op->reply;
    if (dynamic_cast<RequestBombRewardOp*>(op) != nullptr) {
        // The bomb reward answers with the bomb item alone.
        const rapidjson::Value* item =
            reply.IsObject() && reply.HasMember("inventory_item") ? &reply["inventory_item"] : nullptr;
        int bombs = 0;
        if (item == nullptr || !countOf(*item, "quantity", bombs) ||
            !(*item).HasMember("inventory_item_id") || !(*item)["inventory_item_id"].IsInt64())
            return false;
        m_bombInstanceId = (*item)["inventory_item_id"].GetInt64();
        setBombCount(bombs);
        return true;
    }
    const bool balance = applyBalance(op);
    if (dynamic_cast<PurchaseProductOp*>(op) == nullptr && dynamic_cast<StorePurchaseOp*>(op) == nullptr)
        return balance;
    const bool listed = reply.HasMember("inventory_items") && reply["inventory_items"].IsArray();
    if (listed) {
        for (const rapidjson::Value& item : reply["inventory_items"].GetArray()) ProcessInventoryUpdate(item);
    }
    return balance && listed;
}

void CurrencyManager::applyColorBought(const PurchaseProductOp& purchase) {
    const int productId = static_cast<int>(purchase.productId);
    if (!hasColorPack(productId)) m_colorPacks.push_back(productId);
    const std::string id = std::to_string(productId);
    XTracker::GetTracker()->LogCount("flows", "color_store", id.c_str(), "purchased");
    XTracker::GetTracker()->logGoodsPurchase(id.c_str(), "durable", "colors", 1, "coins",
                                             static_cast<int>(purchase.price), m_coins, 0);
    ColorBoughtEvent event(productId);
    EventManager::GetInstance()->FireEvent(&event);
}

void CurrencyManager::trackReward(const YondelServerOp& op, const void* context) {
    const auto* reward = dynamic_cast<const RequestRewardOp*>(&op);
    if (reward == nullptr) return;
    const char* kind = isContext(context, kRequestRewardBadgeContext)       ? "badge"
                       : isContext(context, kRequestRewardContext)          ? "guess"
                       : isContext(context, kRequestChallengeRewardContext) ? "challenge"
                                                                            : nullptr;
    if (kind == nullptr) return;
    XTracker::GetTracker()->logEconomy(reward->coinAmount, "coins", m_coins, "reward", kind, "free_credit");
    if (reward->otherUserId == 0) return;
    const std::string other = std::to_string(reward->otherUserId);
    XTracker::GetTracker()->logEconomyOpp(other.c_str(), reward->coinAmount, "coins");
}

void CurrencyManager::ReadBack() {
    RefreshBalance();
    RefreshInventory();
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
    m_bombItemSeen = false;
    for (const rapidjson::Value& item : reply["inventory_items"].GetArray()) ProcessInventoryUpdate(item);
    if (m_bombs == GameConstants::GetDefaultUnsetBombvalue()) m_bombs = 0;
    // A whole inventory without the bomb item holds no bombs, whatever was shown before.
    if (!m_bombItemSeen && m_bombs != 0) setBombCount(0);
    TitleBarBombRefreshEvent event(0, false);
    EventManager::GetInstance()->FireEvent(&event);
}

void CurrencyManager::ProcessInventoryUpdate(const rapidjson::Value& item) {
    if (!item.IsObject() || !item.HasMember("product_id") || !item.HasMember("inventory_item_id")) return;
    if (!item["product_id"].IsInt() || !item["inventory_item_id"].IsInt64()) return;
    const int productId = item["product_id"].GetInt();
    const CurrencyConfig::ItemType kind = CurrencyConfig::GetProductTypeForProductId(productId);
    if (kind == CurrencyConfig::ItemTypeColors) {
        if (!hasColorPack(productId)) m_colorPacks.push_back(productId);
        return;
    }
    if (kind != CurrencyConfig::ItemTypeBombs) return;
    // A quantity outside 0..2^31 - 1 counts as missing, as does one that is no number; the unset
    // marker gives 0.
    int quantity = 1;
    if (item.HasMember("quantity") && item["quantity"].IsInt()) {
        const int sent = item["quantity"].GetInt();
        quantity = sent == GameConstants::GetDefaultUnsetBombvalue() ? 0 : sent >= 0 ? sent : 1;
    }
    setBombCount(quantity);
    m_bombInstanceId = item["inventory_item_id"].GetInt64();
    m_bombItemSeen = true;
}
