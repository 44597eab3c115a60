#pragma once

#include "2d/Layer.h"

namespace cocos2d {
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d
class StyledLabelTTF;

// The counter bubble on the navigation bar's chat button: the number of unread chat messages, hidden
// at zero. The host application's bridge gives the first count;
// "GameboardNotification_ChatUnreadCountChanged" brings the later ones.
class NavBarChatBadge : public cocos2d::Layer {
public:
    static constexpr const char* kCountChanged = "GameboardNotification_ChatUnreadCountChanged";
    // Two characters at most: a larger count shows this.
    static constexpr int kLargestShown = 99;

    static NavBarChatBadge* create();
    ~NavBarChatBadge() override;
    bool init() override;

    virtual int getCount() const { return count; }
    virtual void setCount(int value);
    void onChatUpdate(cocos2d::Ref* notification);
    void layout();

    StyledLabelTTF* getLabel() const { return label; }
    cocos2d::ui::Scale9Sprite* getBackground() const { return background; }

private:
    NavBarChatBadge() = default;

    int count = 0;
    cocos2d::ui::Scale9Sprite* background = nullptr;
    StyledLabelTTF* label = nullptr;
};
