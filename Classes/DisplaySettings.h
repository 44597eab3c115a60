#pragma once

#include <string>

#include "base/Types.h"
#include "math/Size.h"
#include "math/Vec2.h"

// Layout measures, colours and device flags of the sprite-sheet screens and the popup builder. init
// derives the size-dependent measures from the visible area; the rest are constants.
class DisplaySettings {
public:
    static void init();
    // The same from a given visible size and origin. Rows are measured on the visible height, but never
    // on less than rowBasisHeight: a window cut down to fewer points than the design's keeps its rows
    // at the design's size, as their texts keep theirs. Margins follow the visible height.
    static void init(const cocos2d::Size& visibleSize, const cocos2d::Vec2& origin, float rowBasisHeight = 0);

    static cocos2d::Size VisibleSize;
    static cocos2d::Vec2 Origin;
    static float MenuWidth;
    static float MenuHeight;
    static float MenuActionButtonHeight;
    static float DefaultMarginX;
    static float DefaultMarginY;
    static float DoubleMarginX;
    static float DoubleMarginY;
    static float DrawingScreenAspectRatio;

    static const float MainShadowOffset;
    static const float StackedMenuMarginY;
    static const float MenuInfoBarMarginY;
    static const float MainMenuTitleBarHeight;
    static const float DropShadowOffsetX;
    static const float DropShadowOffsetY;
    static const float HighlightHeight;
    static const float FBShareButtonWidth;
    static const float FBShareButtonHeight;
    static const float GameScreenTitleBarHeight;
    static const float SpecialBubbleWidth1;
    static const float SpecialBubbleWidth2;
    static const float SpecialBubbleWidth3;
    static const float TapToGuessSpecialMargin;
    static const float PopupZoomDuration;
    static const cocos2d::Size ProfilePicSizeMedium;
    static const cocos2d::Size ProfilePicSizeLarge;
    static const float TurnFillSmallWidth;

    static bool isIPad;
    static bool isIPad2Or3;
    static float GlobalIconWidth;
    static float GlobalIconHeight;
    static const std::string BuildInfo;

    static const cocos2d::Color4B ColorWhite;
    static const cocos2d::Color4B ColorBlack;
    static const cocos2d::Color4B ColorMenuBackground;
    static const cocos2d::Color4B ColorBlue;
    static const cocos2d::Color4B ColorDividerShadow;
    static const cocos2d::Color4B ColorSkyBlue;
    static const cocos2d::Color4B ColorBabyBlue;
    static const cocos2d::Color4B ColorMayaBlue;
    static const cocos2d::Color4B ColorFacebookBlue;
    static const cocos2d::Color4B ColorDefaultGray;
    static const cocos2d::Color4B ColorMediumGray;
    static const cocos2d::Color4B ColorLightGray;
    static const cocos2d::Color4B ColorMoreGray;
    static const cocos2d::Color4B ColorYellow;
    static const cocos2d::Color4B ColorOrange;
    static const cocos2d::Color4B ColorLighterOrange;
    static const cocos2d::Color4B ColorErrorYellow;
    static const cocos2d::Color4B ColorHeaderGreen;
    static const cocos2d::Color4B ColorDarkGreen;
    static const cocos2d::Color4B ColorGreenHighlight;
    static const cocos2d::Color4B ColorYellowHighlight;
    static const cocos2d::Color4B ColorSolidGray;
    static const cocos2d::Color4B ColorGreyHighlight;
    static const cocos2d::Color4B ColorDarkMagenta;
    static const cocos2d::Color4B ColorAqua;
    static const cocos2d::Color4B ColorArrowRed;
    static const cocos2d::Color4B ColorArrowGreen;
    static const cocos2d::Color4B FadeHalfBlack;
    static const cocos2d::Color4B FadeGray;
    static const cocos2d::Color4B FadeWhite;
    static const cocos2d::Color3B ColorCoffeeScribbler;
    static const cocos2d::Color3B ColorGrayScribbler;
    static const cocos2d::Color3B ColorGrayTextFont;
    static const cocos2d::Color3B ColorYellowSuccessBG;
    static const cocos2d::Color3B ColorGrayFailureBG;
    static const cocos2d::Color3B ColorDarkGrayRSFont;
};
