#pragma once

#include <string>

#include "base/Types.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace cocos2d {
class Label;
class Node;
class Sprite;
}  // namespace cocos2d

struct _textProperties;

// The pieces every popup row is made of: images, labels and the corner and edge sets that round a
// row. Stateless.
class PopupRowPieces {
public:
    // Children with this name follow the row's tint.
    static const char* const kEdgePiece;

    // An image file, else a sprite frame of that name; null (and a log line naming it) when neither.
    static cocos2d::Sprite* LoadImage(const std::string& name);
    // An icon: an image file, else a sprite frame of that name. A name that is neither is a frame missing
    // from the bundle: the shared placeholder stands in (and the log names it once), so that the row keeps
    // the layout it has with its icon.
    static cocos2d::Sprite* LoadIcon(const std::string& name);
    // A TrueType label; the system font of that name stands in when the file cannot be read.
    static cocos2d::Label* MakeLabel(const std::string& text, const std::string& font, int fontSize,
                                     const cocos2d::Size& box, int hAlignment, bool systemFont = false,
                                     int vAlignment = 0);
    // A label in the style's colour, fully opaque, with the style's shadow when it asks for one.
    static cocos2d::Label* RowLabel(const std::string& text, const _textProperties& style,
                                    const cocos2d::Size& box, int hAlignment, float shadowOffset,
                                    bool systemFont = false);
    // Shows the rectangle (0, 0, width, height) of the image; the content size follows.
    static void SetTextureRect(cocos2d::Sprite* sprite, float width, float height);

    // Narrows the row sprite by two corner widths and hangs rounded bottom corners and side strips
    // beside it; the top set is the same turned upside down. Each set answers the width of its pieces,
    // or a negative number when a piece's image is missing.
    static float AddBottomCornerSet(cocos2d::Sprite* rowSprite, float rowWidth, float rowHeight);
    static float AddTopCornerSet(cocos2d::Sprite* rowSprite, float rowWidth, float rowHeight);
    // Rounded ends on both sides, full height.
    static float AddSideEdgeSet(cocos2d::Sprite* rowSprite, float rowWidth, float rowHeight,
                                const std::string& background);
    // An icon of a header: shrunk to the row when taller, centred at a position relative to the row
    // (0 to 1 across the room left beside it), keeping its size whatever the row sprite's scale.
    static void PlaceHeaderIcon(cocos2d::Sprite* rowSprite, cocos2d::Sprite* icon, float rowWidth,
                                float rowHeight, const cocos2d::Vec2& relative, int tag);
    static void TintEdgePieces(cocos2d::Node* node, const cocos2d::Color3B& colour);
    static void TintWithEdgePieces(cocos2d::Node* node, const cocos2d::Color3B& colour);

private:
    static float AddCornerSet(cocos2d::Sprite* rowSprite, float rowWidth, float rowHeight, bool top);
};
