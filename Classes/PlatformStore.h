#pragma once

#include <functional>
#include <string>

// The phone's store, which sells the coin packs and the starter pack for money. This build carries its
// local stand-in: in-process and without money, it answers after CC_STORE_DELAY seconds of scheduler
// time (default 1) as CC_STORE says: "complete" (the default) with a new transaction id and a receipt
// signed with the stand-in's key, "refuse", or "cancel". One purchase at a time.
class PlatformStore {
public:
    enum class Outcome { Completed, Refused, Cancelled };
    struct Result {
        Outcome outcome = Outcome::Cancelled;
        std::string transactionId;
        std::string receipt;
    };
    using Completion = std::function<void(const Result& result)>;

    // The key the stand-in signs its receipts with; the loopback server checks them with the same.
    static constexpr const char* kStandInKey = "Wn4PcR8sLq2ZtK6yHd3M";

    // Starts a purchase of the store product; the completion runs once, on the main thread. False, and
    // nothing started, while another purchase is out.
    static bool Purchase(const std::string& storeProductId, Completion completion);
    static bool IsPurchasing();
    // The product of the purchase that is out; empty when none.
    static std::string PurchasingProductId();
    // Lower-case hex MD5 of key, product id and transaction id, each followed by ":".
    static std::string SignReceipt(const std::string& key, const std::string& storeProductId,
                                   const std::string& transactionId);
    // Reads CC_STORE and CC_STORE_DELAY, telling a bad value; the launch calls it, so that a bad value is
    // told at start-up rather than at the first purchase.
    static void ReadSwitches();
    // Tests: forgets a purchase that is out, which then never completes.
    static void Reset();
};
