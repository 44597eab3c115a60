#pragma once

#include <string>

#include "2d/Layer.h"

namespace cocos2d {
class LabelTTF;
class Sprite;
}  // namespace cocos2d

// The speech bubble of a player's chat comment: nine sprite-sheet pieces around a text label and a
// caret under them. The font size and the text box are chosen so that the text block keeps a
// width-to-height ratio of 4.75 to 1; a comment longer than kMaxShownBytes is cut and ends in "...".
class ChatBubble : public cocos2d::Layer {
public:
    static constexpr size_t kMaxShownBytes = 100;
    static constexpr float kTextRatio = 4.75f;

    // textWidth wraps the label until the first text; maxTextWidth is the width a text is measured at.
    // Null when a piece's sprite frame is missing.
    static ChatBubble* create(float textWidth, float maxTextWidth);

    void SetText(std::string text);
    bool isEmpty() const { return textLength == 0; }
    // Places the pieces around a text box of the given size.
    void Layout(cocos2d::Size textSize);

protected:
    ChatBubble() = default;
    bool init(float textWidth, float maxTextWidth);
    // True when a text at fontSize keeps the ratio within maxTextWidth; box then holds the text box.
    bool _doesTextFitIn(float fontSize, cocos2d::Size& box);
    // The text box grown, where needed, so that the frame around it holds the label.
    cocos2d::Size holdingText(cocos2d::Size textSize) const;

    cocos2d::Sprite* corner1 = nullptr;
    cocos2d::Sprite* corner2 = nullptr;
    cocos2d::Sprite* corner4 = nullptr;
    cocos2d::Sprite* corner3 = nullptr;
    cocos2d::Sprite* topStretcher = nullptr;
    cocos2d::Sprite* bottomStretcher = nullptr;
    cocos2d::Sprite* leftStretcher = nullptr;
    cocos2d::Sprite* rightStretcher = nullptr;
    cocos2d::Sprite* centreStretcher = nullptr;
    cocos2d::Sprite* caret = nullptr;
    cocos2d::LabelTTF* label = nullptr;
    int textLength = 0;
    float textWidth = 0.0f;
    float maxTextWidth = 0.0f;

private:
    using cocos2d::Layer::init;
    bool addPiece(cocos2d::Sprite*& piece, const char* frameName);
};
