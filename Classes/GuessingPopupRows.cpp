/*
 * Supplies the common steps for putting a yes/no popup on a layer and taking it off again.
 * addHeader and addButtons put rows into the caller's builder; present comes after them, since it
 * has the builder create the node and then shows it. The closing functions find that node again by
 * its name among the layer's children, so nothing is remembered here between calls.
 */
#include "GuessingPopupRows.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "game/ui/YesNoPopup.h"
#include "game/ui/_multiLineItemText.h"

namespace GuessingPopupRows {

namespace {

// An alpha of 125 out of 255 lets about half of the board show through.
const cocos2d::Color4B kDim(1, 21, 37, 125);
const char* const kPopupName = "popup";
constexpr int kPopupZ = 2;

cocos2d::Color3B white() {
    const cocos2d::Color4B& c = DisplaySettings::ColorWhite;
    return cocos2d::Color3B(c.r, c.g, c.b);
}

_textProperties shadowed(const std::string& font, int size) {
    _textProperties style(font, size, white());
    style.shadowEnabled = true;
    style.shadowColor = cocos2d::Color4B::BLACK;
    return style;
}

}  // namespace

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

void addHeader(YesNoPopup& builder, const std::string& title, const std::string& message,
               const std::string& messageFont, int messageSize) {
    _multiLineItemText lines;
    lines.line1 = title;
    lines.line1Style = shadowed(Fonts::GOTHAM_BLACK, 10);
    lines.line2 = message;
    lines.line2Style = shadowed(messageFont.empty() ? Fonts::GOTHAMNARROW_MEDIUM : messageFont, messageSize);
    builder.AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                       lines, kClipTop, cocos2d::Color3B::WHITE, false);
}

void addButtons(YesNoPopup& builder, const std::string& leftText, const std::string& rightText) {
    _textProperties style = shadowed(Fonts::GOTHAM_BLACK, 9);
    builder.AddItemWithButtonsLeftRight("MenuItem.png", leftText, rightText, style, style, kClipBottom);
}

void present(YesNoPopup& builder, cocos2d::Layer& layer) {
    builder.CreatePopup();
    cocos2d::Node* built = builder.GetPopup();
    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    // The dimming layer takes the default z order 0, which keeps it beneath the popup node at 2.
    layer.addChild(cocos2d::LayerColor::create(kDim, window.width, window.height));
    if (built == nullptr) return;
    layer.addChild(built, kPopupZ, kPopupName);
    // Starting from scale 0 is what makes the following ScaleTo to 1 a zoom in.
    built->setScale(0);
    built->runAction(cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
}

void closeZooming(cocos2d::Layer& layer) {
    cocos2d::Node* built = layer.getChildByName(kPopupName);
    // With no node there is nothing to run the zoom on, and the layer would never be removed by
    // its final step.
    if (built == nullptr) {
        closeAtOnce(layer);
        return;
    }
    cocos2d::Layer* target = &layer;
    // A quick tap can arrive during the zoom in; left running, that action would keep setting the
    // scale against the zoom out.
    built->stopAllActions();
    built->runAction(
        cocos2d::Sequence::create(cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
                                  cocos2d::CallFunc::create([target] { closeAtOnce(*target); }), nullptr));
}

void closeAtOnce(cocos2d::Layer& layer) {
    // Cleanup also stops the actions and scheduled callbacks of the layer and its children.
    // Without a parent the call does nothing.
    layer.removeFromParentAndCleanup(true);
}

}  // namespace GuessingPopupRows
