/*
 * Holds the sizes, margins and colours that screens are laid out with. Most are constants, but the
 * menu sizes and margins are recomputed by init from the visible area, so init has to run before
 * they are read and again if that area changes. The init without arguments finds the device kind
 * and the window's measures, then passes the measures to the other, which does the arithmetic and
 * needs no window.
 */
#include "DisplaySettings.h"

#include <algorithm>

#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/Application.h"

using cocos2d::Color3B;
using cocos2d::Color4B;
using cocos2d::Size;

Size DisplaySettings::VisibleSize(320, 480);
cocos2d::Vec2 DisplaySettings::Origin(0, 0);
// Zero until init has run, so a menu laid out earlier would have no size.
float DisplaySettings::MenuWidth = 0;
float DisplaySettings::MenuHeight = 0;
// This and the margins below are starting values that init replaces.
float DisplaySettings::MenuActionButtonHeight = 70;
float DisplaySettings::DefaultMarginX = 5;
float DisplaySettings::DefaultMarginY = 5;
float DisplaySettings::DoubleMarginX = 10;
float DisplaySettings::DoubleMarginY = 10;
float DisplaySettings::DrawingScreenAspectRatio = 1.040625f;

const float DisplaySettings::MainShadowOffset = 3.8f;
const float DisplaySettings::StackedMenuMarginY = 8;
const float DisplaySettings::MenuInfoBarMarginY = 5;
const float DisplaySettings::MainMenuTitleBarHeight = 36;
const float DisplaySettings::DropShadowOffsetX = 0;
const float DisplaySettings::DropShadowOffsetY = 0.1f;
const float DisplaySettings::HighlightHeight = 1;
const float DisplaySettings::FBShareButtonWidth = 40;
const float DisplaySettings::FBShareButtonHeight = 20;
const float DisplaySettings::GameScreenTitleBarHeight = 32;
const float DisplaySettings::SpecialBubbleWidth1 = 75;
const float DisplaySettings::SpecialBubbleWidth2 = 85;
const float DisplaySettings::SpecialBubbleWidth3 = 45;
const float DisplaySettings::TapToGuessSpecialMargin = 20;
// In seconds; the delete question uses it for growing as well as for shrinking.
const float DisplaySettings::PopupZoomDuration = 0.1f;
const Size DisplaySettings::ProfilePicSizeMedium(24, 24);
const Size DisplaySettings::ProfilePicSizeLarge(54, 54);
const float DisplaySettings::TurnFillSmallWidth = 32;

// Stays false until init has asked the application for its platform.
bool DisplaySettings::isIPad = false;
bool DisplaySettings::isIPad2Or3 = false;
float DisplaySettings::GlobalIconWidth = 0;
float DisplaySettings::GlobalIconHeight = 0;
namespace {
// The compiler pads a day below 10 with a second space ("Dec  5 2026"); the version line shows one.
std::string buildDate() {
    std::string date = __DATE__;
    // A day from 10 on leaves no double space, so that date passes unchanged.
    if (const size_t gap = date.find("  "); gap != std::string::npos) date.erase(gap, 1);
    return date;
}
}  // namespace

// Date and time are those of compiling this source file, so a build that does not recompile it
// keeps the old text. The string is built during static initialization, whose order across source
// files is not fixed; static initializers elsewhere cannot rely on it.
const std::string DisplaySettings::BuildInfo = std::string("Built On: ") + buildDate() + "@" + __TIME__;

// Components are red, green, blue and alpha, where an alpha of 255 is fully opaque.
const Color4B DisplaySettings::ColorWhite(255, 255, 255, 255);
const Color4B DisplaySettings::ColorBlack(0, 0, 0, 255);
const Color4B DisplaySettings::ColorMenuBackground(235, 247, 248, 255);
const Color4B DisplaySettings::ColorBlue(0, 141, 207, 255);
const Color4B DisplaySettings::ColorDividerShadow(228, 237, 237, 255);
const Color4B DisplaySettings::ColorSkyBlue(0, 192, 235, 255);
const Color4B DisplaySettings::ColorBabyBlue(64, 198, 243, 255);
const Color4B DisplaySettings::ColorMayaBlue(45, 180, 239, 255);
const Color4B DisplaySettings::ColorFacebookBlue(59, 87, 157, 255);
const Color4B DisplaySettings::ColorDefaultGray(77, 76, 76, 255);
const Color4B DisplaySettings::ColorMediumGray(106, 106, 106, 255);
const Color4B DisplaySettings::ColorLightGray(187, 187, 187, 255);
const Color4B DisplaySettings::ColorMoreGray(194, 195, 196, 255);
const Color4B DisplaySettings::ColorYellow(224, 181, 0, 255);
const Color4B DisplaySettings::ColorOrange(255, 144, 0, 255);
const Color4B DisplaySettings::ColorLighterOrange(255, 255, 227, 255);
const Color4B DisplaySettings::ColorErrorYellow(245, 247, 212, 255);
const Color4B DisplaySettings::ColorHeaderGreen(61, 202, 0, 255);
const Color4B DisplaySettings::ColorDarkGreen(44, 144, 0, 255);
const Color4B DisplaySettings::ColorGreenHighlight(107, 252, 43, 255);
const Color4B DisplaySettings::ColorYellowHighlight(252, 199, 23, 255);
const Color4B DisplaySettings::ColorSolidGray(174, 174, 174, 255);
const Color4B DisplaySettings::ColorGreyHighlight(248, 248, 248, 255);
const Color4B DisplaySettings::ColorDarkMagenta(237, 0, 84, 255);
const Color4B DisplaySettings::ColorAqua(47, 191, 240, 255);
const Color4B DisplaySettings::ColorArrowRed(247, 69, 20, 255);
const Color4B DisplaySettings::ColorArrowGreen(46, 166, 62, 255);
// The fade colours let the content beneath show through: an alpha of 77 covers about 30 percent
// and 127 about half.
const Color4B DisplaySettings::FadeHalfBlack(0, 0, 0, 77);
const Color4B DisplaySettings::FadeGray(194, 195, 196, 127);
const Color4B DisplaySettings::FadeWhite(255, 255, 255, 127);
// These have no alpha component; code that needs a Color4B has to convert them.
const Color3B DisplaySettings::ColorCoffeeScribbler(156, 85, 24);
const Color3B DisplaySettings::ColorGrayScribbler(75, 75, 75);
const Color3B DisplaySettings::ColorGrayTextFont(102, 102, 102);
const Color3B DisplaySettings::ColorYellowSuccessBG(253, 164, 63);
const Color3B DisplaySettings::ColorGrayFailureBG(171, 171, 171);
const Color3B DisplaySettings::ColorDarkGrayRSFont(51, 51, 51);

void DisplaySettings::init() {
    // The device kind decides the tablet layouts (on Linux: CC_DEVICE_KIND=tablet).
    auto* app = cocos2d::Application::getInstance();
    // With no application object the phone layouts are used.
    isIPad = app != nullptr && app->getTargetPlatform() == cocos2d::Application::Platform::OS_IPAD;
    auto* director = cocos2d::Director::getInstance();
    const cocos2d::GLView* view = director->getOpenGLView();
    // A window wider than the design's shape shows fewer points than the design's height; its texts
    // keep their point sizes, so its rows must keep theirs too.
    const float designHeight = view != nullptr ? view->getDesignResolutionSize().height : 0;
    // With no view the design height is 0, and the visible height alone then sets the row height.
    init(director->getVisibleSize(), director->getVisibleOrigin(), designHeight);
}

void DisplaySettings::init(const Size& visibleSize, const cocos2d::Vec2& origin, float rowBasisHeight) {
    VisibleSize = visibleSize;
    Origin = origin;
    // For a visible area of 320 by 480 and a basis of at most 480, the menu is 297.6 wide, a row
    // is 42 high and an action button 54.6.
    MenuWidth = visibleSize.width * 0.93f;
    // The larger height wins: with 400 points visible and a design height of 480, rows stay 42
    // high instead of shrinking to 35.
    MenuHeight = std::max(visibleSize.height, rowBasisHeight) * 0.0875f;
    MenuActionButtonHeight = MenuHeight * 1.3f;
    // The margins space whole screens out over what the window shows: they follow the visible height.
    DefaultMarginX = visibleSize.height * 0.0875f * 0.15f;
    // The horizontal margin is also taken from the height, so both are equal: 6.3 at a visible
    // height of 480, and 12.6 doubled. At 400 they shrink to 5.25 and 10.5, even where the rows
    // keep their height.
    DefaultMarginY = DefaultMarginX;
    // Derived from the margins just set, so these two lines have to come after them.
    DoubleMarginX = 2 * DefaultMarginX;
    DoubleMarginY = 2 * DefaultMarginY;
}
