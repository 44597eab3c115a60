#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class CustomButton;
class MenuPopup;

namespace cocos2d {
class Label;
}

// The full-screen about layer: two rows that open the game's pages on two social networks, buttons
// for the FAQ, the privacy policy and the terms of service, and the version line. Its opener slides it
// in from the left; its close button slides it out and shows the banner again. Nothing under it can be
// touched while it is up.
class AboutMenu : public cocos2d::Layer, public IMenuCallback {
public:
    // The QA layout hides the three buttons and shows the start-up timings under the version.
    static AboutMenu* create(bool qaLayout = false);
    // The FAQ page of the configuration: the selected language's when the configuration asks for
    // per-language pages (else the English one, else none), otherwise the single address.
    static std::string FaqAddress();

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void OnFaqClicked(cocos2d::Ref* sender);
    void OnPricvacyClicked(cocos2d::Ref* sender);
    void OnTosClicked(cocos2d::Ref* sender);

    const std::string& GetVersionText() const { return _versionText; }

protected:
    AboutMenu() = default;
    ~AboutMenu() override;
    bool initWithLayout(bool qaLayout);

private:
    void addBackground();
    void addRows();
    std::vector<CustomButton*> makeButtons();
    void addVersionLine(float listHeight, bool qaLayout);
    void swallowTouches();
    void close();

    MenuPopup* _popup = nullptr;
    int _closeTag = 0;
    int _firstSocialTag = 0;
    int _secondSocialTag = 0;
    bool _closing = false;
    std::string _versionText;
};
