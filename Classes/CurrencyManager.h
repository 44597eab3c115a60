#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CurrencyConfig.h"
#include "YondelServerOp.h"

class PurchaseProductOp;

// Keeper of the player's coin balance, bomb count and colour packs. Starts every server call that
// changes or reloads them, applies the replies and tells the screens through title-bar events. The
// counts shown end equal to the server's: a reply's balance and item list replace them, a call the
// server asked to have made again goes again under its request id, and a call whose outcome stays
// unknown or that was refused has both read back.
class CurrencyManager : public IRequestCallBack {
public:
    static constexpr const char* kLoadInventoryContext = "loadInventoryContext";
    static constexpr const char* kRefreshBalanceContext = "refreshBalanceContext";
    static constexpr const char* kSpendCoinContext = "spendCoinContext";
    static constexpr const char* kRefreshWordReason = "refreshWord";
    static constexpr int kDefaultWordRefreshPrice = 5;
    // Kinds of RefreshWordList: the special event's word list, else the regular offer.
    static constexpr int kEventWordList = 1;
    static constexpr int kNormalWordList = 0;
    static constexpr const char* kConsumeBombContext = "consumeBombContext";
    static constexpr const char* kRequestRewardContext = "requestRewardContext";
    static constexpr const char* kPurchaseBombContext = "purchaseBombContext";
    static constexpr const char* kPurchaseColorContext = "purchaseColorContext";
    static constexpr const char* kRequestChallengeRewardContext = "requestChallengeRewardContext";
    static constexpr const char* kRequestEventChallengeRewardContext = "requestEventChallengeRewardContext";
    static constexpr const char* kRequestRewardBadgeContext = "requestRewardBadgeContext";
    static constexpr const char* kRewardCoinsAndBombsContext = "rewardCoinsAndBombsContext";
    static constexpr const char* kStorePurchaseContext = "storePurchaseContext";
    static constexpr const char* kPurchaseFailedKey = "errors.purchase_failed";
    // The name of a catalogue row that plays a rewarded video instead of selling.
    static constexpr const char* kRewardedVideoName = "adcolony";

    static CurrencyManager* GetInstance();

    // Bombs back to the unset marker, the word refresh price back to its default, colour packs
    // emptied; coins untouched. Replies of calls sent before are dropped when they arrive.
    void Reset();

    // Both set the balance: a rise plays the earn sound; every call fires TitleBarCoinRefreshEvent.
    void initCoins(int coins);
    void setCoinCount(int coins);
    int getCoinCount() const { return m_coins; }

    // Fires TitleBarBombRefreshEvent with the count, set.
    void setBombCount(int bombs);
    // May be the unset marker (GameConstants::GetDefaultUnsetBombvalue) until the inventory is known.
    int getBombCount() const { return m_bombs; }
    long long getBombInstanceId() const { return m_bombInstanceId; }

    bool hasColorPack(int productId) const;
    bool IsAvailableColorInInventory(int productId) const { return hasColorPack(productId); }

    // By the record's kind: true when a purchase with coins went to the server, false when coins are
    // short and for the rows bought in the store or played as a video.
    bool PurchaseItem(CurrencyConfig::CurrencyItemConfig* item);
    bool PurchaseBomb(CurrencyConfig::BombItemConfig* item);
    // An owned pack is not bought again; too few coins fires BuyCoinEvent.
    bool PurchaseColor(CurrencyConfig::ColorItemConfig* item);
    // Hands the pack to the store by its store id (the sale version's while on sale), under the busy
    // overlay until the store's answer is settled. A completed purchase is kept in the settings until
    // the server has credited it; a refused one tells the player, a cancelled one nothing.
    void PurchaseCoins(CurrencyConfig::CoinItemConfig* item);
    void PurchaseStarterPack(CurrencyConfig::StarterPackItemConfig* item);
    // At login: hands the server again the logged-in player's purchases, grants and claims it has not
    // answered yet (after an outage, a logout or a restart); each goes under the request id it first
    // went with.
    void SendPendingStorePurchases();

    // Fires TitleBarIsChangingEvent, then asks the server for the inventory.
    void RefreshInventory();
    void RefreshBalance();

    // The coins a new word offer costs.
    int GetWordRefreshPrice() const { return m_wordRefreshPrice; }
    void SetWordRefreshPrice(int price) { m_wordRefreshPrice = price; }
    // Buys a new word offer: too few coins fires BuyCoinEvent; otherwise the price is spent, and once
    // the server has confirmed the spend the offer of the kind is renewed (when notify is set). A
    // refused spend renews nothing and tells the player.
    void RefreshWordList(bool notify, int kind);
    // Shows the busy overlay and asks the server to spend the coins; the balance drops on the reply.
    bool spendCoins(unsigned amount, const std::string& reason, const std::string& detail);
    // Uses bombs on the server when the player has any; the count drops when the reply comes, whatever
    // it says. The call carries a request id, so a re-sent use is applied once by the server.
    void ConsumeBomb(int quantity);
    // Asks the server for the reward of a correct guess: amounts 1 to 9 have their own reward, any
    // other amount counts as 1. The balance comes from the reply; a re-sent request is granted once.
    void OnCorrectGuess(int coins, unsigned long long opponentId);
    // The amounts of the reward table; any other counts as 1. The coins show at once.
    void OnBadgeUnlocked(int coins);
    // The reward of a solved timed-mode drawing: amounts the reward table lacks count as 1. The balance
    // comes from the reply; a re-sent request is granted once.
    void OnChallengeGuessed(int coins);
    // Coins only for an amount of the reward table; bombs show at once.
    void OnEventChallengeGuessed(int coins, int bombs);
    // A request id given (a video's completion id) makes the grant the same call as that video's.
    void RewardCoinsAndBombs(int coins, int bombs, const std::string& reason,
                             const std::string& requestId = "");
    // Any amount of coins, by the any-amount reward.
    void GrantStreakChallengeReward(int coins, int bombs, const std::string& reason);

    // Calls sent and not yet answered, those waiting to go again included.
    bool HasCallsOut() const;
    // Asks the server for the balance and the inventory, which then replace the counts shown.
    void ReadBack();

    void Callback(YondelServerOp* op, const void* context) override;
    // Applies one element of an inventory reply.
    void ProcessInventoryUpdate(const rapidjson::Value& item);

private:
    // The server keeps answering an inventory request without its item list: asking again is worth a
    // few tries, not a loop for as long as the fault lasts.
    static constexpr int kMaxInventoryRetries = 3;

    CurrencyManager();

    // Sends a call of this manager; its reply is applied only if no Reset came in between.
    void send(YondelServerOp* op);
    // A store purchase an earlier version kept in the settings: who bought what, its proof, and the
    // request id the server is asked under.
    struct PendingStorePurchase {
        unsigned long long userId = 0;
        std::string storeProductId;
        std::string transactionId;
        std::string receipt;
        std::string requestId;
    };
    // Hands a pack to the store; its answer counts once.
    void handToStore(const std::string& storeProductId);
    void storeAnswered(const std::string& storeProductId, unsigned long long buyer, unsigned generation,
                       const std::string& transactionId, const std::string& receipt, bool completed,
                       bool refused);
    // The server's answer for good to a store purchase: credited, or refused for good.
    void endStorePurchase(YondelServerOp* op);
    static std::vector<PendingStorePurchase> readPendingStorePurchases();
    void requestCoins(YondelServer::RewardType rewardId, int coins, const char* reason, const char* context,
                      const std::string& requestId = "");
    void requestBombs(int bombs, const char* reason, const char* context, const std::string& requestId = "");
    // A purchase or grant answered for good: paid or refused.
    void applyChange(YondelServerOp* op, const void* context);
    // The confirmed reply's balance and items; false when it lacks what the call should bring back.
    bool applyConfirmed(YondelServerOp* op);
    void applyColorBought(const PurchaseProductOp& purchase);
    void trackReward(const YondelServerOp& op, const void* context);

    void applyInventory(YondelServerOp* op);
    // False when the reply brings no balance.
    bool applyBalance(YondelServerOp* op);
    void applySpend(YondelServerOp* op);
    // Ends the spend at the front: the coins it leaves when done, the failure told otherwise.
    void endSpend(bool refresh, bool done, int coins, int trackedBalance);
    void applyConsumedBombs(YondelServerOp* op);

    // Counts the Resets: a store purchase ending for a player who has left since is dropped.
    unsigned m_generation = 0;
    int m_coins = 0;
    int m_bombs = 0;
    long long m_bombInstanceId = 0;
    // The inventory being read held the bomb item.
    bool m_bombItemSeen = false;
    // Colour packs owned, in the order learnt, each once.
    std::vector<int> m_colorPacks;
    // Calls sent since the last Reset, not yet answered; true for those that keep the busy overlay up.
    std::map<const YondelServerOp*, bool> m_live;
    int m_inventoryRetries = 0;
    int m_wordRefreshPrice = kDefaultWordRefreshPrice;
    // The notification of each word refresh whose spend is on its way, in the order sent; an empty
    // name for a refresh bought without one. Spends travel one at a time, in order.
    std::deque<std::string> m_pendingRefreshes;
    // Purchases, spends, uses and grants sent since the last Reset and not answered for good, by
    // request id; true for those that keep the busy overlay up.
    std::map<std::string, bool> m_economy;
};
