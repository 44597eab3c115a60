/*
 * Draws a mode's ribbon with the player's streak number on it. setState and setStreak store a
 * changed value and call layout, which picks the art, the number's style and what is visible.
 * Opacity is kept apart from both, so that it survives a change of art.
 */
#include "game/view/navbar/NavBarRibbon.h"

#include <cmath>
#include <string>

#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"

namespace {

constexpr const char* kGameRibbon = "UIAtlas/NavBarRibbon-Game.png";

// The ribbon of a mode; the daily and free-draw modes show no streak.
const char* ribbonFor(int state, bool* hidesStreak) {
    *hidesStreak = true;
    switch (state) {
        case 5:
            return "UIAtlas/NavBarRibbon-FreeDraw.png";
        case 6:
        case 8:
            return "UIAtlas/NavBarRibbon-DailyGuess.png";
        case 7:
            return "UIAtlas/NavBarRibbon-DailyDraw.png";
        default:
            *hidesStreak = false;
            return kGameRibbon;
    }
}

// Picks the style by digit count: 99 takes the first, 100 the second, and 1000 or more the last.
const Style::FontStyle& styleFor(int streak) {
    if (streak < 100) return StyleSheet::gameboardInfoStreak2Digit;
    if (streak < 1000) return StyleSheet::gameboardInfoStreak3Digit;
    return StyleSheet::gameboardInfoStreak4Digit;
}

}  // namespace

NavBarRibbon* NavBarRibbon::create() {
    auto* ribbon = new NavBarRibbon();
    if (!ribbon->init()) {
        delete ribbon;
        return nullptr;
    }
    ribbon->autorelease();
    return ribbon;
}

bool NavBarRibbon::init() {
    if (!LayerColor::init()) return false;
    ignoreAnchorPointForPosition(false);
    // Clears only the layer's own fill. Without the qualifier this would call
    // NavBarRibbon::setOpacity, which uses the two children before they exist.
    LayerColor::setOpacity(0);
    // A ribbon missing from the bundle is stood in for by the shared placeholder, as every bar's art is.
    ribbonSprite = BundleFrame::SpriteOrPlaceholder(kGameRibbon);
    const cocos2d::Size ribbon = ribbonSprite->getContentSize();
    ribbonSprite->setPosition(ribbon.width * 0.5f, ribbon.height * 0.025f + ribbon.height * 0.5f);
    addChild(ribbonSprite);
    streakLabel = StyledLabelTTF::create("", StyleSheet::gameboardInfoStreak2Digit);
    // Rounding keeps the offset whole: a ribbon 90 high gives 5.4, rounded to 5, so the label sits
    // at 50.
    streakLabel->setPosition(ribbon.width * 0.5f, std::round(ribbon.height * 0.06f) + ribbon.height * 0.5f);
    addChild(streakLabel);
    setContentSize(ribbon);
    layout();
    return true;
}

void NavBarRibbon::layout() {
    ribbonSprite->setVisible(false);
    streakLabel->setVisible(false);
    bool hidesStreak = false;
    const char* frame = ribbonFor(state, &hidesStreak);
    // The streak is overwritten, not just hidden: after returning to a mode that shows it, no
    // number appears until setStreak is called again.
    if (hidesStreak) streak = -1;
    if (ribbonFrameName != frame) {
        ribbonFrameName = frame;
        if (cocos2d::SpriteFrame* art = BundleFrame::FrameOrPlaceholder(frame))
            ribbonSprite->initWithSpriteFrame(art);
        // initWithSpriteFrame sets the sprite up anew, so the stored opacity is applied again.
        ribbonSprite->setOpacity(opacity);
    }
    ribbonSprite->setVisible(true);
    // Zero and negative streaks show the ribbon alone.
    if (streak <= 0) return;
    streakLabel->setString(std::to_string(streak));
    streakLabel->setFontStyle(styleFor(streak));
    streakLabel->setVisible(true);
}

void NavBarRibbon::setState(int value) {
    if (value == state) return;
    state = value;
    layout();
}

void NavBarRibbon::setStreak(int value) {
    if (value == streak) return;
    streak = value;
    layout();
}

void NavBarRibbon::setOpacity(uint8_t value) {
    opacity = value;
    ribbonSprite->setOpacity(value);
    streakLabel->setOpacity(value);
}
