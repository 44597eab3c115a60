/*
 * Assembles a stretchable frame from sprites and fits a text into it. create builds the pieces and
 * the label once; SetText then tries the font sizes, wraps the label to the chosen box, lets
 * holdingText enlarge that box and hands it to Layout, which scales and places the pieces around
 * the point (0, 0). The label itself does the measuring, so its font size, wrap width and content
 * size are state shared by these steps, and their order matters.
 */
#include "game/ui/ChatBubble.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/LabelTTF.h"
#include "2d/Sprite.h"
#include "Util.h"
#include "base/FontDefinition.h"
#include "base/Log.h"

using namespace cocos2d;

namespace {

const char* const kFontName = "GothamNarrow-Medium.ttf";
constexpr int kStartFontSize = 11;
const Color3B kTextColour(99, 99, 99);
constexpr float kFontSizes[] = {11, 9, 7};
constexpr float kBubbleScale = 0.75f;

}  // namespace

ChatBubble* ChatBubble::create(float textWidth, float maxTextWidth) {
    auto* bubble = new (std::nothrow) ChatBubble();
    if (bubble && bubble->init(textWidth, maxTextWidth)) {
        bubble->autorelease();
        return bubble;
    }
    delete bubble;
    return nullptr;
}

// The bubble holds the sprite through addChild; the field set here is a plain pointer to it, null
// when the frame is missing.
bool ChatBubble::addPiece(Sprite*& piece, const char* frameName) {
    piece = Sprite::createWithSpriteFrameName(frameName);
    if (!piece) {
        log("ChatBubble: no sprite frame \"%s\"", frameName);
        return false;
    }
    addChild(piece);
    return true;
}

bool ChatBubble::init(float textWidthIn, float maxTextWidthIn) {
    if (!Layer::init()) return false;
    textWidth = textWidthIn;
    maxTextWidth = maxTextWidthIn;
    // The chain stops at the first missing frame and leaves the later pointers null, so init has
    // to fail before Layout uses them.
    const bool piecesMade =
        addPiece(corner1, "chat_bubble_corner_1.png") && addPiece(corner2, "chat_bubble_corner_2.png") &&
        addPiece(corner4, "chat_bubble_corner_4.png") && addPiece(corner3, "chat_bubble_corner_3.png") &&
        addPiece(topStretcher, "chat_bubble_top_stretcher.png") &&
        addPiece(bottomStretcher, "chat_bubble_bottom_stretcher.png") &&
        addPiece(leftStretcher, "chat_bubble_left_stretcher.png") &&
        addPiece(rightStretcher, "chat_bubble_right_stretcher.png") &&
        addPiece(centreStretcher, "chat_bubble_center_stretcher.png") &&
        addPiece(caret, "chat_bubble_carat.png");
    if (!piecesMade) return false;

    FontDefinition font;
    font.fontName = kFontName;
    font.fontSize = kStartFontSize;
    font.fontFillColor = kTextColour;
    font.dimensions = Size(textWidth, 0);
    font.vertAlignment = TextVAlignment::CENTER;
    font.alignment = TextHAlignment::LEFT;
    label = LabelTTF::createWithFontDefinition("", font);
    if (!label) return false;
    addChild(label, 1);

    setAnchorPoint(Vec2(0, 1));
    setScale(kBubbleScale);
    Layout(label->getContentSize());
    return true;
}

void ChatBubble::SetText(std::string text) {
    // Counts the bytes of the text as given, before the cut.
    textLength = static_cast<int>(text.size());
    if (text.size() > kMaxShownBytes) text = Util::CutAtCharacter(text, kMaxShownBytes) + "...";
    label->setString(text);

    Size box;
    float fontSize = kFontSizes[0];
    bool fits = false;
    // Sizes run from large to small and the first fit wins. If none fits, the label stays at 7 and
    // the box takes the full width.
    for (float size : kFontSizes) {
        fontSize = size;
        fits = _doesTextFitIn(size, box);
        if (fits) break;
    }
    if (!fits) box = Size(maxTextWidth, maxTextWidth / kTextRatio);

    // Measuring left the label wrapped at maxTextWidth. It needs its final wrap before holdingText
    // reads its content size.
    label->setDimensions(Size(box.width, 0));
    Layout(holdingText(Size(box.width - 0.5f * fontSize, box.height - 1.5f * fontSize)));
}

// The box is measured at the widest wrap: wrapped narrower, or cut to the widest box, the text can
// take more lines than the box has room for. The frame grows until the text lies within it.
Size ChatBubble::holdingText(Size textSize) const {
    const Size text = label->getContentSize();
    const float side = leftStretcher->getContentSize().width;
    const float top = topStretcher->getContentSize().height;
    const float bottom = bottomStretcher->getContentSize().height;
    // The text sits half the top edge below the middle.
    const float below = text.height / 2 + top / 2 - bottom;
    const float above = text.height / 2 - top / 2 - top;
    textSize.width = std::max(textSize.width, text.width - 2 * side);
    // The box extends half its height to either side of the middle, hence the doubling. With text
    // 40 high and both edges 6, below is 17 and above is 11, so the height becomes at least 34.
    textSize.height = std::max(textSize.height, 2 * std::max(below, above));
    return textSize;
}

// Leaves the tried font size on the label, which SetText relies on after a fit.
bool ChatBubble::_doesTextFitIn(float fontSize, Size& box) {
    label->setFontSize(fontSize);
    label->setDimensions(Size(maxTextWidth, 0));
    const float height = label->getBoundingBox().size.height;
    // One unit of tolerance: at maxTextWidth 190 the limit is 40, so a height of 41 passes and 42
    // fails.
    if (height - 1 > maxTextWidth / kTextRatio) return false;
    // Reshapes the measured block to the ratio at equal area: 20 high at 190 wide gives a side of
    // about 134.4, so a box of about 136.4 by 28.3.
    const float side = std::sqrt(height * maxTextWidth * kTextRatio);
    box = Size(side + 2, side / kTextRatio);
    return true;
}

void ChatBubble::Layout(Size textSize) {
    const float w = textSize.width;
    const float h = textSize.height;
    centreStretcher->setPosition(Vec2::ZERO);
    centreStretcher->setScale(w / centreStretcher->getContentSize().width,
                              h / centreStretcher->getContentSize().height);
    // Read after scaling, so it equals the text size; edges and corners are placed outward from
    // it.
    const Size centre = centreStretcher->getBoundingBox().size;

    topStretcher->setScaleX(w / topStretcher->getContentSize().width);
    topStretcher->setPositionY(centre.height / 2 + topStretcher->getBoundingBox().size.height / 2);
    bottomStretcher->setScaleX(w / topStretcher->getContentSize().width);
    bottomStretcher->setPositionY(-(centre.height / 2 + bottomStretcher->getBoundingBox().size.height / 2));

    leftStretcher->setScaleY(h / leftStretcher->getContentSize().height);
    leftStretcher->setPositionX(-(centre.width / 2 + leftStretcher->getBoundingBox().size.width / 2));
    rightStretcher->setScaleY(h / leftStretcher->getContentSize().height);
    rightStretcher->setPositionX(centre.width / 2 + rightStretcher->getBoundingBox().size.width / 2);

    const Size c4 = corner4->getBoundingBox().size;
    const float leftHeight = leftStretcher->getBoundingBox().size.height;
    const float cornerX = centre.width / 2 + c4.width / 2;
    corner4->setPosition(-cornerX, -(leftHeight / 2 + c4.height / 2));
    corner1->setPosition(-cornerX, leftHeight / 2 + corner1->getBoundingBox().size.height / 2);
    corner3->setPosition(cornerX, -(leftHeight / 2 + c4.height / 2));
    corner2->setPosition(cornerX, leftHeight / 2 + corner2->getBoundingBox().size.height / 2);

    // The caret's anchor point lies a tenth of its height under the bottom edge. Anchored at its
    // centre and 10 high, it overlaps the edge by 4.
    caret->setPositionY(-(centre.height / 2) - bottomStretcher->getBoundingBox().size.height -
                        0.1f * caret->getBoundingBox().size.height);

    const float topHeight = topStretcher->getBoundingBox().size.height;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(centreStretcher->getPosition() - Vec2(0, topHeight / 2));

    setContentSize(
        Size(centre.width + 2 * leftStretcher->getBoundingBox().size.width, centre.height + 2 * topHeight));
}
