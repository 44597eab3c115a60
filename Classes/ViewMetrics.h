#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

// Scale factors of the newer widgets, chosen by window width, and heights measured from sprite frames.
class ViewMetrics {
public:
    static float scaleFactor;
    static float fontScaleFactor;
    static cocos2d::Size _size;
    static cocos2d::Vec2 _center;
    static cocos2d::Size _visibleSize;
    static cocos2d::Vec2 _origin;
    static float topBarHeight;
    static float categoryRowHeight;
    static float footerHeight;
    static float inventoryShopButonHeight;

    // From the director's window and visible area.
    static void initScales();
    static void initScales(const cocos2d::Size& winSize, const cocos2d::Size& visibleSize,
                           const cocos2d::Vec2& origin);
    // Needs the user-interface atlases loaded.
    static void initMetrics();
};
