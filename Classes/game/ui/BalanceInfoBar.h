#pragma once

#include "2d/LayerColor.h"

class StyledLabelTTF;

// The strip under the navigation top bar with the player's coin balance. It is as wide as the window;
// its drawing hangs below its position and is centred on it.
class BalanceInfoBar : public cocos2d::LayerColor {
public:
    static constexpr float kHeight = 20;

    static BalanceInfoBar* create();
    bool init() override;

    // Shows the balance the currency manager holds now.
    void refresh();

private:
    StyledLabelTTF* m_coinLabel = nullptr;
};
