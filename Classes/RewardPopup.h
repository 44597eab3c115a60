#pragma once

#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// Announces a reward over the running scene: a header with the given title and a close button, a big
// coin with "+amount" when there is an amount, the message, and one button: "Invite more" (the
// turn-off-ads screen) when asked for, else "OK". It only announces; whoever shows it grants the coins.
// Any tap on the header closes it.
class RewardPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr int kZOrder = 10;
    static constexpr int kTag = 10;

    // Adds a new popup to the running scene at Z order 10 with tag 10.
    static void Show(const std::string& title, const std::string& message, int amount, bool turnOffAds,
                     const std::string& trackingLabel);
    static RewardPopup* create(const std::string& title, const std::string& message, int amount,
                               bool turnOffAds, const std::string& trackingLabel);
    ~RewardPopup() override;

    using cocos2d::Layer::init;
    virtual bool init(const std::string& title, const std::string& message, int amount, bool turnOffAds,
                      const std::string& trackingLabel);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    Popup* getPopupBuilder() const { return _popup.get(); }
    int getHeaderTag() const { return _headerTag; }
    int getButtonRowTag() const { return _buttonRowTag; }

private:
    RewardPopup() = default;
    cocos2d::Node* coinIcon(int amount) const;
    void close();

    std::unique_ptr<Popup> _popup;
    int _headerTag = 0;
    int _buttonRowTag = 0;
    bool _turnOffAds = false;
    std::string _trackingLabel;
    bool _closed = false;
};
