#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"

#include "XCall.h"
class XTRackWebInterface;

// The analytics tracker: each reporting operation queues one call of the tracking web API, which the
// web interface sends in batches from the tracker's per-frame step once sending has started. Calls
// made before that wait in memory. The most recent calls stay readable in memory as well, so that
// screens can be checked for what they report.
class XTracker : public cocos2d::Ref {
public:
    // The records kept for reading, and the calls held before sending starts, at most.
    static constexpr size_t kKeptCalls = 1000;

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
    // Creates the web interface on the queue file (the writable folder's "tracking.db3" when empty),
    // hands it the calls made so far and schedules the per-frame step. Later calls do nothing.
    void StartSending(const std::string& queuePath = "");
    // Closes the queue file at the game's end (what is queued stays in it for the next start); a later
    // StartSending opens it again.
    void StopSending();
    // Null until sending has started.
    XTRackWebInterface* GetWebInterface() const { return _web; }
    void update(float dt);

    // "2" a phone, "8" a tablet; on other systems "3", or "24" with the alternative store.
    static const char* GetClientID();
    // "30" Sina, "1" the social network, else "31".
    static std::string GetSnID();
    void setXid(const std::string& id);
    void SetXIDOld(const char* id);
    void ClearXIDOld() {}
    void SetOldSnID(const char* id);
    const std::string& GetOldSnID() const { return _oldSnId; }
    const std::string& GetOldSnUserID() const { return _oldSnUserId; }

    // Never fails towards the caller.
    void LogCount(const char* counter, const char* kingdom = nullptr, const char* phylum = nullptr,
                  const char* className = nullptr, const char* family = nullptr, const char* genus = nullptr,
                  int value = 0, const char* attribute = nullptr, const char* milestone = nullptr);

    void LogCountLegacy(const char* counter, const char* kingdom, const char* phylum, const char* className,
                        const char* family, const char* genus, const char* value, const char* attribute);
    void LogAssociate(const char* userUid, const char* attribute, const char* kingdom, const char* phylum,
                      const char* className, const char* value1, long long value2, long long value3,
                      const char* overrideSnid);
    void LogLanguage(const char* language, const char* kingdom, bool changed);
    void LogVisit(const char* isActive);
    void LogInstall();
    void LogMessage(const char*, const char*, const char*, const char*, const char*, const char*) {}
    // The launch's load time, once per launch.
    void LogTotalLoadTime();

    // The spending or credit kind of the callers is not sent.
    void logEconomy(int amount, const char* currency, int total, const char* key1, const char* key2,
                    const char* kingdom);
    void logEconomyOpp(const char* otherPlayerId, int amount, const char* currency);
    void logGoodsPurchase(const char* goodsName, const char* goodsType, const char* kingdom, int amount,
                          const char* currency, int paidAmount, int paidBalance, int total);
    void logGoodsUse(const char* goodsName, const char* goodsType, const char* kingdom, const char* phylum,
                     const char* className, int amount, int total);

    // The last kKeptCalls calls, each as its JSON without the arguments added at send time.
    const std::deque<std::string>& GetLoggedCalls() const { return _calls; }
    const std::deque<CountCall>& GetLoggedCounts() const { return _counts; }
    const std::deque<EconomyCall>& GetLoggedEconomy() const { return _economy; }
    const std::deque<EconomyOppCall>& GetLoggedEconomyOpp() const { return _economyOpp; }
    const std::deque<GoodsPurchaseCall>& GetLoggedGoodsPurchases() const { return _goodsPurchases; }
    const std::deque<GoodsUseCall>& GetLoggedGoodsUses() const { return _goodsUses; }
    // Forgets every kind of record.
    void ClearLoggedCounts();

private:
    XTracker() = default;
    void Queue(const XCall& call);
    template <class Record>
    static void Keep(std::deque<Record>& records, Record record);

    XTRackWebInterface* _web = nullptr;
    std::vector<XCall::Queued> _early;
    std::deque<std::string> _calls;
    std::string _oldSnId;
    std::string _oldSnUserId;

    std::deque<CountCall> _counts;
    std::deque<EconomyCall> _economy;
    std::deque<EconomyOppCall> _economyOpp;
    std::deque<GoodsPurchaseCall> _goodsPurchases;
    std::deque<GoodsUseCall> _goodsUses;
};
