/*
 * Turns the products section into the coin catalogue. The section is kept as text because the
 * catalogue depends on the current sale as well, and must be rebuilt from the same data when only
 * the sale changes.
 */
#include "ProductManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "SalesManager.h"

ProductManager* ProductManager::GetInstance() {
    static ProductManager* instance = new ProductManager();
    return instance;
}

// The sale is settled before the coin list is built from the section.
void ProductManager::ParseProductsJson(const rapidjson::Value& products) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    products.Accept(writer);
    _products.assign(text.GetString(), text.GetSize());
    SalesManager* sales = SalesManager::GetInstance();
    if (products.IsObject()) {
        // Without a "SalesData" object the sale settings stay as they were, but eligibility is
        // still computed again.
        const auto sale = products.FindMember("SalesData");
        if (sale != products.MemberEnd() && sale->value.IsObject()) sales->SetData(&sale->value);
    }
    sales->ComputeEligibility();
    // Reads the text stored above, and must precede the inventory refresh.
    OnSalesEligibilityChanged();
    CurrencyManager::GetInstance()->RefreshInventory();
}

void ProductManager::OnSalesEligibilityChanged() {
    const SalesManager* sales = SalesManager::GetInstance();
    CurrencyConfig::init(_products, sales->CanShowSales() && sales->GetSalesType() != SalesManager::kNoSale);
}
