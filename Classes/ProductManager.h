#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>

// Keeper of the post-login "products" section: builds the catalogue from it, hands its sale settings
// on and has the inventory reloaded; rebuilds the catalogue whenever the sale shown changes, so that
// the coin shop follows a sale that starts or ends.
class ProductManager {
public:
    // The sale, which lives in another part of the game, plugged in at start-up; unplugged there is
    // no sale.
    struct Links {
        // The "SalesData" object of the section.
        std::function<void(const rapidjson::Value& salesData)> setSaleData;
        // Judges again whether the sale is shown; calls OnSalesEligibilityChanged when that changes.
        std::function<void()> computeEligibility;
        // A sale of a known type is shown to the player: the coin shop lists only its packs.
        std::function<bool()> saleShown;
    };

    static ProductManager* GetInstance();
    static Links& GetLinks();

    void ParseProductsJson(const rapidjson::Value& products);
    void OnSalesEligibilityChanged();
    const std::string& GetProductsText() const { return _products; }

private:
    ProductManager() = default;

    // The last section, written back as compact JSON; empty until the first arrives.
    std::string _products;
};
