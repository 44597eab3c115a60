#pragma once

#include <string>

#include "PlatformStore.h"
#include "Spinner.h"

namespace gametest {

// What the game handed to the local store: the product of the purchase the store has out, which is
// then forgotten (the store never answers it) and its busy overlay taken down. Empty when none.
inline std::string TakeStoreHandOff() {
    if (!PlatformStore::IsPurchasing()) return std::string();
    const std::string id = PlatformStore::PurchasingProductId();
    PlatformStore::Reset();
    Spinner::GetInstance()->HideSpinner();
    return id;
}

}  // namespace gametest
