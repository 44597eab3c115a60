/*
 * Decides whether the coin sale is shown and tells the product catalogue when that answer changes.
 * SetData replaces the settings without touching the answer, so ComputeEligibility has to run
 * afterwards; it gathers the player's data, lets Eligible test the limits and passes the result to
 * Settle. The time stamps live in the player's feature record, which may not be loaded yet, so
 * each use of it allows for null. A change to a stamp is followed by a save of that record.
 */
#include "SalesManager.h"

#include <cmath>
#include <limits>
#include <string>

#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "IncrementalFeatureManager.h"
#include "IncrementalFeatureState.h"
#include "ProductManager.h"
#include "SalesData.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "game/model/UserData.h"

namespace {

// A count of the sale settings: a whole number from 0 to 2^31 - 1; anything else counts as missing.
bool SalesCount(const rapidjson::Value& object, const char* name, int& count) {
    // On failure count is left alone, so the default set by the caller stays in force: 0 for the
    // percentage, kNoLimit for a limit.
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsNumber()) return false;
    const double value = member->value.GetDouble();
    if (!std::isfinite(value) || value < 0 || value > std::numeric_limits<int>::max()) return false;
    count = static_cast<int>(value);
    return true;
}

// A time condition passes when the time or the limit is unset, or the time lies that many days back.
bool LongEnoughAgo(int64_t time, int limitDays, int64_t now) {
    if (time == -1 || limitDays == SalesManager::kNoLimit) return true;
    // With a limit of 7 days and now at 1000000, the bound is 1000000 - 604800 = 395200: a time of
    // 395200 passes, 395201 does not. The cast comes before the multiplication because from 24856
    // days on the product no longer fits in 32 bits.
    return time <= now - static_cast<int64_t>(limitDays) * SalesManager::kSecondsPerDay;
}

// Null when there is no local state, no sales record in it, or a record of another type.
SalesData* LocalSalesRecord() {
    IncrementalFeatureState* state = IncrementalFeatureManager::GetInstance()->FindLocalFeatureState();
    return state != nullptr ? dynamic_cast<SalesData*>(state->GetFeatureData(SalesData::kFeatureId))
                            : nullptr;
}

bool Eligible(const SalesManager::Limits& limits, const SalesData& record, int64_t paid) {
    // The limit itself is still allowed: with maxCoins at 500, 500 coins pass and 501 do not.
    if (limits.maxCoins != SalesManager::kNoLimit &&
        CurrencyManager::GetInstance()->getCoinCount() > limits.maxCoins)
        return false;
    const int64_t now = YondelServer::GetNow();
    if (!LongEnoughAgo(record.GetLastSalesSeenTime(), limits.daysSinceLastSaleSeen, now)) return false;
    if (!LongEnoughAgo(record.GetLastSalesPurchaseTime(), limits.daysSinceLastSalePurchase, now))
        return false;
    // Never paid (0) or not known (-1) never holds the sale back.
    return paid < 1 || LongEnoughAgo(paid, limits.daysSinceLastPurchase, now);
}

}  // namespace

SalesManager* SalesManager::GetInstance() {
    static SalesManager instance;
    return &instance;
}

void SalesManager::Reset() {
    *this = SalesManager();
}

void SalesManager::SetData(const rapidjson::Value* salesData) {
    // Everything is reset first, so that settings missing from the new catalogue do not survive
    // from the previous one.
    _limits.reset();
    _enabled = false;
    _percentage = 0;
    _type = kNoSale;
    if (salesData == nullptr || !salesData->IsObject()) return;
    int enabled = 0;
    _enabled = SalesCount(*salesData, "EnabledForIOS", enabled) && enabled > 0;
    const auto type = salesData->FindMember("Type");
    if (type != salesData->MemberEnd() && type->value.IsString()) {
        const std::string name(type->value.GetString(), type->value.GetStringLength());
        if (name != "discount" && name != "getmore") {
            // An unknown type switches the sale off and leaves the limits empty. A missing type is
            // read on, but stays kNoSale, which ComputeEligibility refuses as well.
            _enabled = false;
            return;
        }
        _type = name == "discount" ? kDiscount : kGetMore;
    }
    SalesCount(*salesData, "MessagePercentage", _percentage);
    // From here on the limits exist, with each one open; a catalogue without "Eligibility"
    // therefore restricts nobody.
    _limits = Limits();
    const auto eligibility = salesData->FindMember("Eligibility");
    if (eligibility == salesData->MemberEnd() || !eligibility->value.IsObject()) return;
    const rapidjson::Value& limits = eligibility->value;
    SalesCount(limits, "MaxCoins", _limits->maxCoins);
    SalesCount(limits, "DaysSinceLastSaleSeen", _limits->daysSinceLastSaleSeen);
    SalesCount(limits, "DaysSinceLastSalePurchase", _limits->daysSinceLastSalePurchase);
    SalesCount(limits, "DaysSinceLastPurchase", _limits->daysSinceLastPurchase);
}

void SalesManager::ComputeEligibility() {
    const UserData* user = UserManager::GetInstance()->GetLocalUserData();
    // Without usable settings or a user the sale is switched off, and the catalogue hears of it if
    // it was on.
    if (!_enabled || _type == kNoSale || !_limits || user == nullptr) return Settle(false);
    const int64_t paid = user->GetLastPaidTime();
    // Whether the player ever paid is not known yet and matters: decided at a later computation.
    if (paid == -1 && _limits->daysSinceLastPurchase != kNoLimit) return;
    const SalesData* record = LocalSalesRecord();
    // Before the feature blob is read the flag stays as it was.
    if (record == nullptr) return Settle(_showSale);
    Settle(Eligible(*_limits, *record, paid));
}

void SalesManager::Settle(bool show) {
    _showSale = show;
    if (_showSale == _remembered) return;
    // Stored before the call, so that a rebuild which computes the eligibility again finds both
    // flags equal and does not start another rebuild.
    _remembered = _showSale;
    ProductManager::GetInstance()->OnSalesEligibilityChanged();
}

void SalesManager::UpdateSalesSeen() {
    // The player has seen the introduction whether or not his record can take the time.
    _introSeen = true;
    SalesData* record = LocalSalesRecord();
    if (record == nullptr) return;
    record->UpdateSalesSeen(YondelServer::GetNow());
    IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
}

void SalesManager::UpdatePurchases(const char* storeProductId) {
    SalesData* record = LocalSalesRecord();
    // Only a sale pack is stamped. The stamp comes before the new computation so that it counts at
    // once: with a limit of 3 days, a purchase made now ends the sale.
    if (record != nullptr && IsSalesProduct(storeProductId)) {
        record->UpdatePurchases(YondelServer::GetNow());
        IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
    }
    // Runs for other products too, since coins and the last paid time also decide the sale.
    ComputeEligibility();
}

bool SalesManager::IsSalesProduct(const char* storeProductId) const {
    if (storeProductId == nullptr) return false;
    for (const CurrencyConfig::CurrencyItemConfig* item :
         CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey)) {
        // The type check is what makes the static_cast below valid.
        if (item == nullptr || item->itemType != CurrencyConfig::ItemTypeCoins) continue;
        const auto* coins = static_cast<const CurrencyConfig::CoinItemConfig*>(item);
        const auto sale = coins->salesProductIds.find(CurrencyConfig::kStorePlatform);
        // Packs with no sale id for this platform are passed over.
        if (sale != coins->salesProductIds.end() && sale->second == storeProductId) return true;
    }
    return false;
}
