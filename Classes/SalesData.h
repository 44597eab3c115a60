#pragma once

#include <cstdint>

#include "IFeatureData.h"

// The player's sale time stamps, one record of the per-user feature blob: when the sale was last
// opened from its introduction and when a sale pack was last bought (server seconds; -1 never).
class SalesData : public IFeatureData {
public:
    static constexpr const char* kFeatureId = "Sales";

    bool ReadFromObject(const rapidjson::Value& object) override;
    bool WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) override;

    int64_t GetLastSalesSeenTime() const { return _lastSalesSeenTime; }
    int64_t GetLastSalesPurchaseTime() const { return _lastSalesPurchaseTime; }
    void SetLastSalesSeenTime(int64_t time) { _lastSalesSeenTime = time; }
    void SetLastSalesPurchaseTime(int64_t time) { _lastSalesPurchaseTime = time; }
    // The player opened the sale from its introduction at that server time.
    void UpdateSalesSeen(int64_t now) { _lastSalesSeenTime = now; }
    // The player bought a sale pack at that server time.
    void UpdatePurchases(int64_t now) { _lastSalesPurchaseTime = now; }

private:
    int64_t _lastSalesSeenTime = -1;
    int64_t _lastSalesPurchaseTime = -1;
};
