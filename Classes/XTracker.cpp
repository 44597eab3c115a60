#include "XTracker.h"

namespace {

std::string textOf(const char* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace

XTracker* XTracker::GetTracker() {
    static XTracker* tracker = new XTracker();
    return tracker;
}

void XTracker::LogCount(const char* counter, const char* kingdom, const char* phylum, const char* className,
                        const char* family, const char* genus, int value, const char* attribute,
                        const char* milestone) {
    CountCall call;
    call.counter = textOf(counter);
    call.kingdom = textOf(kingdom);
    call.phylum = textOf(phylum);
    call.className = textOf(className);
    call.family = textOf(family);
    call.genus = textOf(genus);
    call.value = value;
    call.attribute = textOf(attribute);
    call.milestone = textOf(milestone);
    _counts.push_back(call);
}

void XTracker::logEconomy(int amount, const char* currency, int total, const char* key1, const char* key2,
                          const char* kingdom) {
    _economy.push_back({amount, textOf(currency), total, textOf(key1), textOf(key2), textOf(kingdom)});
}

void XTracker::logEconomyOpp(const char* otherPlayerId, int amount, const char* currency) {
    _economyOpp.push_back({textOf(otherPlayerId), amount, textOf(currency)});
}

void XTracker::logGoodsPurchase(const char* goodsName, const char* goodsType, const char* kingdom, int amount,
                                const char* currency, int paidAmount, int paidBalance, int total) {
    _goodsPurchases.push_back({textOf(goodsName), textOf(goodsType), textOf(kingdom), amount,
                               textOf(currency), paidAmount, paidBalance, total});
}

void XTracker::logGoodsUse(const char* goodsName, const char* goodsType, const char* kingdom,
                           const char* phylum, const char* className, int amount, int total) {
    _goodsUses.push_back({textOf(goodsName), textOf(goodsType), textOf(kingdom), textOf(phylum),
                          textOf(className), amount, total});
}

void XTracker::ClearLoggedCounts() {
    _counts.clear();
    _economy.clear();
    _economyOpp.clear();
    _goodsPurchases.clear();
    _goodsUses.clear();
}
