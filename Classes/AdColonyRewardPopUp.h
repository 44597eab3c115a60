#pragma once

#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// Tells the player what a rewarded video earned: the bomb texts for "bombs", the coin texts for any
// other reward, and one okay row that closes it. It dims the window and takes every touch, so nothing
// under it reacts.
class AdColonyRewardPopUp : public cocos2d::Layer, public IMenuCallback {
public:
    static AdColonyRewardPopUp* create(const std::string& rewardName, int amount);
    ~AdColonyRewardPopUp() override;

    using cocos2d::Layer::init;
    virtual bool init(const std::string& rewardName, int amount);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    Popup* getPopupBuilder() const { return _popup.get(); }
    int getOkayTag() const { return _okayTag; }

private:
    AdColonyRewardPopUp() = default;

    std::unique_ptr<Popup> _popup;
    std::string _rewardName;
    int _amount = 0;
    int _okayTag = 0;
};
