#include "ProductManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "CurrencyConfig.h"
#include "CurrencyManager.h"

ProductManager* ProductManager::GetInstance() {
    static ProductManager* instance = new ProductManager();
    return instance;
}

ProductManager::Links& ProductManager::GetLinks() {
    static Links links;
    return links;
}

// The sale is settled before the coin list is built from the section.
void ProductManager::ParseProductsJson(const rapidjson::Value& products) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    products.Accept(writer);
    _products.assign(text.GetString(), text.GetSize());
    const Links& links = GetLinks();
    const rapidjson::Value* sale = nullptr;
    if (products.IsObject() && products.HasMember("SalesData")) sale = &products["SalesData"];
    if (sale != nullptr && sale->IsObject() && links.setSaleData) links.setSaleData(*sale);
    if (links.computeEligibility) links.computeEligibility();
    OnSalesEligibilityChanged();
    CurrencyManager::GetInstance()->RefreshInventory();
}

void ProductManager::OnSalesEligibilityChanged() {
    const bool saleShown = GetLinks().saleShown && GetLinks().saleShown();
    CurrencyConfig::init(_products, saleShown);
}
