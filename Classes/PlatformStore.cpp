/*
 * Plays a store in-process: a purchase is noted, a one-shot timer is set, and when it fires the
 * outcome is chosen and handed to the caller's completion. The static methods all go through a
 * single shared object, whose flag, product and completion describe the one purchase that may be
 * out. A completed purchase carries a new transaction id and a receipt signed over it; a refused
 * or cancelled one leaves both empty.
 */
#include "PlatformStore.h"

#include <cstdlib>
#include <random>
#include <string>

#include "Helpers/util/MD5.h"
#include "StandInSwitch.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "base/Scheduler.h"

namespace {

constexpr float kDefaultStoreDelay = 1.0f;
constexpr float kMaxStoreDelay = 3600.0f;

// Asked when the answer is due, whereas the delay is asked when the purchase starts.
PlatformStore::Outcome outcomeFromEnvironment() {
    const std::string text = StandInSwitch::Read("CC_STORE", {"complete", "refuse", "cancel"}, "complete");
    if (text == "refuse") return PlatformStore::Outcome::Refused;
    if (text == "cancel") return PlatformStore::Outcome::Cancelled;
    return PlatformStore::Outcome::Completed;
}

float delayFromEnvironment() {
    return StandInSwitch::Seconds("CC_STORE_DELAY", kDefaultStoreDelay, kMaxStoreDelay);
}

// A transaction id no other purchase of any device has: 32 hexadecimal digits.
std::string newTransactionId() {
    // Each draw gives one digit by its remainder: 26 % 16 is 10, which picks "a".
    std::random_device entropy;
    std::string id;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += digits[entropy() % 16];
    return id;
}

// The purchase that is out, answered by the scheduler after the delay.
class StandInStore : public cocos2d::Ref {
public:
    // Never deleted, so the timer's target outlives any purchase.
    static StandInStore& Get() {
        static StandInStore* store = new StandInStore();
        return *store;
    }
    // A refused start leaves the purchase that is out untouched, and the completion passed with it
    // is dropped without being called.
    bool start(const std::string& productId, PlatformStore::Completion completion) {
        if (_out) return false;
        _out = true;
        _productId = productId;
        _completion = std::move(completion);
        // Interval 0 and repeat 0 after the delay: a single call, not one per frame.
        scheduler()->schedule(static_cast<cocos2d::SEL_SCHEDULE>(&StandInStore::answer), this, 0, 0,
                              delayFromEnvironment(), false);
        return true;
    }
    // The timer goes together with the flag; left scheduled, it would answer a purchase started
    // later.
    void forget() {
        scheduler()->unschedule(static_cast<cocos2d::SEL_SCHEDULE>(&StandInStore::answer), this);
        _out = false;
        _productId.clear();
        _completion = nullptr;
    }
    bool out() const { return _out; }
    const std::string& productId() const { return _productId; }

private:
    static cocos2d::Scheduler* scheduler() { return cocos2d::Director::getInstance()->getScheduler(); }

    void answer(float) {
        PlatformStore::Result result;
        // The receipt is signed over the stored product id, so this must come before the id is
        // cleared.
        result.outcome = outcomeFromEnvironment();
        if (result.outcome == PlatformStore::Outcome::Completed) {
            result.transactionId = newTransactionId();
            result.receipt =
                PlatformStore::SignReceipt(PlatformStore::kStandInKey, _productId, result.transactionId);
        }
        // The timer ends by itself: it fires once.
        PlatformStore::Completion completion = std::move(_completion);
        // A moved-from function has no specified value, so it is emptied explicitly.
        _completion = nullptr;
        _out = false;
        _productId.clear();
        // Called last, from a local copy: the completion finds no purchase out, and the clearing
        // above cannot wipe one that it starts.
        if (completion) completion(result);
    }

    bool _out = false;
    std::string _productId;
    PlatformStore::Completion _completion;
};

}  // namespace

void PlatformStore::ReadSwitches() {
    outcomeFromEnvironment();
    delayFromEnvironment();
}

bool PlatformStore::Purchase(const std::string& storeProductId, Completion completion) {
    return StandInStore::Get().start(storeProductId, std::move(completion));
}

bool PlatformStore::IsPurchasing() {
    return StandInStore::Get().out();
}

std::string PlatformStore::PurchasingProductId() {
    return StandInStore::Get().productId();
}

std::string PlatformStore::SignReceipt(const std::string& key, const std::string& storeProductId,
                                       const std::string& transactionId) {
    // Key "k", product "p" and transaction "t" give "k:p:t:"; the last colon is part of the signed
    // text.
    const std::string text = key + ":" + storeProductId + ":" + transactionId + ":";
    MD5 digest;
    digest.update(text.data(), static_cast<uint32_t>(text.size()));
    digest.finalize();
    return digest.hex_digest();
}

void PlatformStore::Reset() {
    StandInStore::Get().forget();
}
