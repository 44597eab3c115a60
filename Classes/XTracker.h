#pragma once

#include <string>
#include <vector>

// The analytics tracker. This build sends nothing: each call is kept in memory as the call it would
// have queued, so that screens can be checked for what they report.
class XTracker {
public:
    // One "Track.logCount" call. Texts that were null or empty are left empty; a value of 0 means
    // the call carries no value.
    struct CountCall {
        std::string counter;
        std::string kingdom;
        std::string phylum;
        std::string className;
        std::string family;
        std::string genus;
        int value = 0;
        std::string attribute;
        std::string milestone;
    };

    // One economy record: an amount of a currency gained (or, negative, spent) and the total after.
    struct EconomyCall {
        int amount = 0;
        std::string currency;
        int total = 0;
        std::string key1;
        std::string key2;
        std::string kingdom;
    };
    // The other player of an economy record.
    struct EconomyOppCall {
        std::string otherPlayerId;
        int amount = 0;
        std::string currency;
    };
    struct GoodsPurchaseCall {
        std::string goodsName;
        std::string goodsType;
        std::string kingdom;
        int amount = 0;
        std::string currency;
        int paidAmount = 0;
        int paidBalance = 0;
        int total = 0;
    };
    struct GoodsUseCall {
        std::string goodsName;
        std::string goodsType;
        std::string kingdom;
        std::string phylum;
        std::string className;
        int amount = 0;
        int total = 0;
    };

    static XTracker* GetTracker();

    // Never fails towards the caller.
    void LogCount(const char* counter, const char* kingdom = nullptr, const char* phylum = nullptr,
                  const char* className = nullptr, const char* family = nullptr, const char* genus = nullptr,
                  int value = 0, const char* attribute = nullptr, const char* milestone = nullptr);

    void logEconomy(int amount, const char* currency, int total, const char* key1, const char* key2,
                    const char* kingdom);
    void logEconomyOpp(const char* otherPlayerId, int amount, const char* currency);
    void logGoodsPurchase(const char* goodsName, const char* goodsType, const char* kingdom, int amount,
                          const char* currency, int paidAmount, int paidBalance, int total);
    void logGoodsUse(const char* goodsName, const char* goodsType, const char* kingdom, const char* phylum,
                     const char* className, int amount, int total);

    const std::vector<CountCall>& GetLoggedCounts() const { return _counts; }
    const std::vector<EconomyCall>& GetLoggedEconomy() const { return _economy; }
    const std::vector<EconomyOppCall>& GetLoggedEconomyOpp() const { return _economyOpp; }
    const std::vector<GoodsPurchaseCall>& GetLoggedGoodsPurchases() const { return _goodsPurchases; }
    const std::vector<GoodsUseCall>& GetLoggedGoodsUses() const { return _goodsUses; }
    // Forgets every kind of record.
    void ClearLoggedCounts();

private:
    XTracker() = default;

    std::vector<CountCall> _counts;
    std::vector<EconomyCall> _economy;
    std::vector<EconomyOppCall> _economyOpp;
    std::vector<GoodsPurchaseCall> _goodsPurchases;
    std::vector<GoodsUseCall> _goodsUses;
};
