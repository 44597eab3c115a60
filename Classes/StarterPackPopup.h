#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "CurrencyConfig.h"
#include "game/ui/IMenuCallback.h"

namespace cocos2d {
class Label;
}
class CustomButton;
class Popup;

// The starter-pack offer: one row per bundle of the catalogue's starter-pack group with its picture,
// its contents and a buy button that hands the bundle to the store. The buttons do nothing while a
// store purchase runs; a completed purchase closes the offer, a refused or cancelled one leaves it open.
class StarterPackPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static StarterPackPopup* create();
    // The catalogue has a bundle to offer.
    static bool HasOffer();
    // The price of a bundle in cents, as the buy button shows it: "4.99 USD".
    static std::string PriceText(int cents);
    ~StarterPackPopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void update(float dt) override;

    const std::map<CustomButton*, CurrencyConfig::StarterPackItemConfig*>& getBuyButtons() const {
        return buyButtons;
    }

private:
    StarterPackPopup() = default;
    void buildPopup(const CurrencyConfig::ItemList& packs, float cut);
    void placeInWindow();
    cocos2d::Node* makeRow(CurrencyConfig::StarterPackItemConfig* pack, float width, float cut);
    static void placeBuyButton(cocos2d::Node* button, float width, float height, float y);
    static void moveLinesOffButton(const std::vector<cocos2d::Label*>& lines, const cocos2d::Node* button,
                                   float width);
    void buy(CurrencyConfig::StarterPackItemConfig* pack);
    static bool storeBusy();

    std::unique_ptr<Popup> popup;
    int headerTag = -1;
    std::map<CustomButton*, CurrencyConfig::StarterPackItemConfig*> buyButtons;
};
