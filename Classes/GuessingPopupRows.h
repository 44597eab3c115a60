#pragma once

#include <string>

namespace cocos2d {
class Layer;
}
class YesNoPopup;

// The shared build of the guessing board's yes/no popups: a blue header with a title and a message,
// the button row, and the dimmed, zooming presentation on the popup's own layer.
namespace GuessingPopupRows {

// The message in the narrow medium font unless another is given, at 6 points unless another size is given.
void addHeader(YesNoPopup& builder, const std::string& title, const std::string& message,
               const std::string& messageFont = "", int messageSize = 6);
void addButtons(YesNoPopup& builder, const std::string& leftText, const std::string& rightText);
// Builds the popup, adds a dimming layer and the built node under the name "popup", zooming in.
void present(YesNoPopup& builder, cocos2d::Layer& layer);
// The node zooms out, then the layer leaves its parent.
void closeZooming(cocos2d::Layer& layer);
// The layer leaves its parent at once.
void closeAtOnce(cocos2d::Layer& layer);
std::string text(const std::string& key);

}  // namespace GuessingPopupRows
