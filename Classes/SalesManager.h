#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>

// The coin sale: its settings from the post-login catalogue, whether the sale is shown to this player
// (from the settings, the player's coins, when he last paid, last opened the sale and last bought a sale
// pack) and whether its introduction was already offered in this run. The catalogue is rebuilt whenever
// the shown flag changes, so that the coin shop follows a sale that starts or ends.
class SalesManager {
public:
    // Sale types.
    static constexpr int kGetMore = 0;
    static constexpr int kDiscount = 1;
    static constexpr int kNoSale = 2;
    // A limit that does not limit.
    static constexpr int kNoLimit = -1;
    static constexpr int64_t kSecondsPerDay = 86400;

    struct Limits {
        int maxCoins = kNoLimit;
        int daysSinceLastSaleSeen = kNoLimit;
        int daysSinceLastSalePurchase = kNoLimit;
        int daysSinceLastPurchase = kNoLimit;
    };

    static SalesManager* GetInstance();

    // Reads the sale settings (the "SalesData" object of the catalogue); null clears them.
    void SetData(const rapidjson::Value* salesData);
    void ComputeEligibility();

    bool CanShowSales() const { return _showSale; }
    int GetSalesType() const { return _type; }
    int GetSalesPercentage() const { return _percentage; }
    bool CanShowSalesIntro() const { return _showSale && !_introSeen; }
    void IgnoreSalesIntro() { _introSeen = true; }
    // The player opened the sale from its introduction: stamped in his sale record and saved.
    void UpdateSalesSeen();
    // A store purchase went through: a sale pack is stamped, then the sale is judged again.
    void UpdatePurchases(const char* storeProductId);
    // Whether the store id is the sale version of a coin pack of the catalogue.
    bool IsSalesProduct(const char* storeProductId) const;

    // Back to a new process's state (tests).
    void Reset();

private:
    SalesManager() = default;

    // The flag the settings and the player's records give; empty while undecided.
    std::optional<bool> Judge() const;
    void Settle(bool show);

    bool _enabled = false;
    int _type = kNoSale;
    int _percentage = 0;
    std::optional<Limits> _limits;
    bool _showSale = false;
    bool _introSeen = false;
    // The flag as the catalogue last saw it.
    bool _remembered = false;
};
