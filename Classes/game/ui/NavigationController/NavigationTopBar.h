#pragma once

#include "2d/Node.h"

class BalanceInfoBar;

// The bar the navigation stack shows across the top of screens that ask for it: the main bar that
// holds a screen's title and left and right items, and under it the balance strip, which can slide up
// behind the main bar.
class NavigationTopBar : public cocos2d::Node {
public:
    static constexpr int kBackgroundTag = 567;

    static NavigationTopBar* create();
    bool init() override;

    void showInfoBar(bool animated);
    void hideInfoBar(bool animated);

    virtual cocos2d::Node* getMainBar() const { return mainBar; }
    virtual BalanceInfoBar* getInfoBar() const { return infoBar; }
    bool getIsInfoBarShown() const { return isInfoBarShown; }

protected:
    NavigationTopBar() = default;

private:
    void moveInfoBar(float y, bool animated);

    bool isInfoBarShown = false;
    cocos2d::Node* mainBar = nullptr;
    BalanceInfoBar* infoBar = nullptr;
};
