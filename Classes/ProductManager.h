#pragma once

#include <rapidjson/document.h>

#include <string>

// Keeper of the post-login "products" section: builds the catalogue from it, hands its sale settings
// on and has the inventory reloaded; rebuilds the catalogue whenever the sale shown changes, so that
// the coin shop follows a sale that starts or ends.
class ProductManager {
public:
    static ProductManager* GetInstance();

    void ParseProductsJson(const rapidjson::Value& products);
    void OnSalesEligibilityChanged();
    const std::string& GetProductsText() const { return _products; }

private:
    ProductManager() = default;

    // The last section, written back as compact JSON; empty until the first arrives.
    std::string _products;
};
