/*
 * Holds layout numbers in static fields that start at neutral values and are filled in two steps.
 * The scales are picked from the window width first; the heights are measured from atlas frames
 * after that, since the shop button height is a multiple of scaleFactor.
 */
#include "ViewMetrics.h"

#include <cmath>

#include "2d/Sprite.h"
#include "base/Director.h"

float ViewMetrics::scaleFactor = 1.0f;
float ViewMetrics::fontScaleFactor = 1.0f;
cocos2d::Size ViewMetrics::_size;
cocos2d::Vec2 ViewMetrics::_center;
cocos2d::Size ViewMetrics::_visibleSize;
cocos2d::Vec2 ViewMetrics::_origin;
float ViewMetrics::topBarHeight = 0;
float ViewMetrics::categoryRowHeight = 0;
float ViewMetrics::footerHeight = 0;
float ViewMetrics::inventoryShopButonHeight = 0;

namespace {

struct ScaleStep {
    float minWidth;
    float scale;
    float fontScale;
};

// Widest first; the first step the width reaches applies.
const ScaleStep kScaleSteps[] = {
    {1536, 4.24f, 4}, {1280, 4, 4},      {1080, 3.375f, 3}, {720, 2.25f, 2},
    {640, 2, 2},      {480, 1.5f, 1.5f}, {0, 1, 1},
};

float heightOfFrame(const char* name) {
    // A null sprite counts as height 0.
    cocos2d::Sprite* sprite = cocos2d::Sprite::createWithSpriteFrameName(name);
    return sprite != nullptr ? sprite->getContentSize().height : 0;
}

}  // namespace

void ViewMetrics::initScales() {
    auto* director = cocos2d::Director::getInstance();
    initScales(director->getWinSize(), director->getVisibleSize(), director->getVisibleOrigin());
}

void ViewMetrics::initScales(const cocos2d::Size& winSize, const cocos2d::Size& visibleSize,
                             const cocos2d::Vec2& origin) {
    // A width of 750 fails 1536, 1280 and 1080 and stops at 720, giving 2.25 and 2. The break
    // keeps the smaller steps from overwriting that, and the step at 0 catches narrow windows.
    for (const ScaleStep& step : kScaleSteps) {
        if (winSize.width >= step.minWidth) {
            scaleFactor = step.scale;
            fontScaleFactor = step.fontScale;
            break;
        }
    }
    _size = winSize;
    _center = cocos2d::Vec2(winSize.width / 2, winSize.height / 2);
    _visibleSize = cocos2d::Size(std::round(visibleSize.width), std::round(visibleSize.height));
    _origin = origin;
}

void ViewMetrics::initMetrics() {
    topBarHeight = heightOfFrame("UIAtlas/NavBar-Bg.png");
    categoryRowHeight = heightOfFrame("UIAtlas/PurchaseButtonOverlay-Green-Normal.png");
    footerHeight = heightOfFrame("UIAtlas/DrawingTool-Bg.png");
    // At scaleFactor 2.25 this is 108.
    inventoryShopButonHeight = 48 * scaleFactor;
}
