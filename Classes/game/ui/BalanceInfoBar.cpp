/*
 * Builds a strip with a coin icon and the coin count. init lays out the children and calls refresh
 * once; a later change of the balance shows only after another refresh.
 */
#include "game/ui/BalanceInfoBar.h"

#include <string>

#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "CurrencyManager.h"
#include "base/Director.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"

BalanceInfoBar* BalanceInfoBar::create() {
    auto* bar = new BalanceInfoBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool BalanceInfoBar::init() {
    const float width = cocos2d::Director::getInstance()->getWinSize().width;
    if (!cocos2d::LayerColor::initWithColor(cocos2d::Color4B(1, 21, 37, 200), width, kHeight)) return false;
    // A layer ignores its anchor when positioned unless told otherwise, so the top-centre anchor
    // set next would not move it.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(cocos2d::Vec2(0.5f, 1.0f));
    const Style::IconStyle& style = StyleSheet::BalanceCoinIcon;
    auto* icon = BundleFrame::SpriteOrPlaceholder(style.iconFrame);
    m_coinLabel = StyledLabelTTF::create("", style);
    m_coinLabel->setAnchorPoint(cocos2d::Vec2(0, 0.5f));
    if (icon) {
        // With an icon 16 wide, its centre is at 10 + 8 = 18 and its right edge at 26, where the
        // label starts after the spacing. Without an icon the label starts at 10.
        icon->setPosition(kHeight * 0.5f + icon->getContentSize().width * 0.5f, kHeight * 0.5f);
        addChild(icon);
        m_coinLabel->setPosition(icon->getBoundingBox().getMaxX() + style.spacing, kHeight * 0.5f);
    } else {
        m_coinLabel->setPosition(kHeight * 0.5f, kHeight * 0.5f);
    }
    addChild(m_coinLabel);
    refresh();
    return true;
}

void BalanceInfoBar::refresh() {
    m_coinLabel->setString(std::to_string(CurrencyManager::GetInstance()->getCoinCount()));
}
