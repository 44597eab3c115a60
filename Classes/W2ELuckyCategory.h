#pragma once

#include <functional>
#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/PopupTypes.h"

class MenuPopup;

// The banner "You're in luck! This category is on us." laid over a free special category in the free
// edition: one rounded blue row with a small player-and-bomb badge. It reacts to nothing.
class W2ELuckyCategory : public cocos2d::Layer, public std::function<void(cocos2d::Ref*)> {
public:
    static constexpr const char* kText = "You're in luck! This category is on us.";

    // Only the corner image is used: the row is always the blue strip and shows no icon.
    static W2ELuckyCategory* create(const std::string& background, const std::string& corner,
                                    const std::string& icon);
    ~W2ELuckyCategory() override;

    using cocos2d::Layer::init;
    bool init(const std::string& background, const std::string& corner, const std::string& icon);
    virtual void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                                cocos2d::Event* event);

private:
    std::unique_ptr<MenuPopup> _rows;
};
