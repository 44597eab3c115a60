#pragma once

#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The confirmation that inviting friends turned ads off: the title and message the invite manager
// prepared, the no-ads icon and an okay row that closes it. Modal: touches outside its rows reach nothing.
class AdsTurnedOffPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr int kZOrder = 10;
    static constexpr int kTag = 10;

    static void Show(const std::string& title, const std::string& message);
    static AdsTurnedOffPopup* create(const std::string& title, const std::string& message);
    ~AdsTurnedOffPopup() override;

    using cocos2d::Layer::init;
    virtual bool init(const std::string& title, const std::string& message);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int GetOkayTag() const { return _okayTag; }

private:
    std::unique_ptr<Popup> _popup;
    int _okayTag = 0;
    bool _closing = false;
};
