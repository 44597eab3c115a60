/*
 * Builds the sprites and labels of a popup row and fits them to a row sprite that the caller
 * supplies. The corner and edge sets load their pieces first, then narrow and shift the row sprite
 * and add the pieces as its children, so the pieces are placed in the row sprite's own
 * coordinates. Each piece gets one shared name, by which the tint methods find it again. Nothing
 * else links the calls.
 */
#include "game/ui/PopupRowPieces.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "BundleFrame.h"
#include "base/Log.h"
#include "game/ui/_textProperties.h"
#include "platform/FileUtils.h"

using namespace cocos2d;

// Matched by content against the node name, so the pieces added below and any code that looks for
// them must agree on this exact text.
const char* const PopupRowPieces::kEdgePiece = "edgePiece";

Sprite* PopupRowPieces::LoadImage(const std::string& name) {
    if (!name.empty() && FileUtils::getInstance()->isFileExist(name)) {
        // A file that exists but cannot be decoded gives null here, and the lookup then goes on to
        // the sprite frames.
        if (Sprite* sprite = Sprite::create(name)) return sprite;
    }
    if (!name.empty() && SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return Sprite::createWithSpriteFrameName(name);
    }
    log("Popup: no image file or sprite frame named \"%s\"", name.c_str());
    return nullptr;
}

Sprite* PopupRowPieces::LoadIcon(const std::string& name) {
    if (!name.empty() && FileUtils::getInstance()->isFileExist(name)) {
        if (Sprite* sprite = Sprite::create(name)) return sprite;
    }
    return BundleFrame::SpriteOrPlaceholder(name);
}

// The alignments are cast unchecked, so they must be 0 to 2: left, centre, right across and top,
// centre, bottom down. With systemFont set no TrueType file is tried at all.
Label* PopupRowPieces::MakeLabel(const std::string& text, const std::string& font, int fontSize,
                                 const Size& box, int hAlignment, bool systemFont, int vAlignment) {
    const auto h = static_cast<TextHAlignment>(hAlignment);
    const auto v = static_cast<TextVAlignment>(vAlignment);
    const auto size = static_cast<float>(fontSize);
    Label* label = systemFont ? nullptr : Label::createWithTTF(text, font, size, box, h, v);
    if (!label) label = Label::createWithSystemFont(text, font, size, box, h, v);
    return label;
}

Label* PopupRowPieces::RowLabel(const std::string& text, const _textProperties& style, const Size& box,
                                int hAlignment, float shadowOffset, bool systemFont) {
    Label* label = MakeLabel(text, style.fontName, style.fontSize, box, hAlignment, systemFont);
    if (!label) return nullptr;
    label->setTextColor(Color4B(style.color.r, style.color.g, style.color.b, 255));
    // The shadow moves only vertically and has no blur; a negative offset puts it below the text.
    if (style.shadowEnabled) label->enableShadow(style.shadowColor, Size(0, shadowOffset), 0);
    return label;
}

void PopupRowPieces::SetTextureRect(Sprite* sprite, float width, float height) {
    sprite->setTextureRect(Rect(0, 0, width, height));
}

float PopupRowPieces::AddBottomCornerSet(Sprite* rowSprite, float rowWidth, float rowHeight) {
    return AddCornerSet(rowSprite, rowWidth, rowHeight, false);
}

float PopupRowPieces::AddTopCornerSet(Sprite* rowSprite, float rowWidth, float rowHeight) {
    return AddCornerSet(rowSprite, rowWidth, rowHeight, true);
}

float PopupRowPieces::AddCornerSet(Sprite* rowSprite, float rowWidth, float rowHeight, bool top) {
    Sprite* strips[2] = {LoadImage("bot_rectangle.png"), LoadImage("bot_rectangle.png")};
    Sprite* corners[2] = {LoadImage("bot_left_corner.png"), LoadImage("bot_left_corner.png")};
    // Checked before the row sprite is touched, so a failed set leaves the row at its old width
    // and position.
    if (!strips[0] || !strips[1] || !corners[0] || !corners[1]) return -1;
    const float c = corners[0]->getContentSize().width;
    const float ch = corners[0]->getContentSize().height;
    SetTextureRect(rowSprite, rowWidth - 2 * c, rowHeight);
    rowSprite->setPositionX(rowSprite->getPositionX() + c);
    // Read after the narrowing. With a row width of 300 and corners 10 wide, the row sprite
    // becomes 280 wide and moves right by 10, and the pieces are centred at -5 and 285, just
    // outside its two ends.
    const float xs[2] = {-c / 2, rowSprite->getContentSize().width + c / 2};
    for (int i = 0; i < 2; ++i) {
        // The strip fills what the corner leaves: in a row 40 high with a corner of 12 it is
        // stretched to 28, and the two together cover the full height.
        strips[i]->setScaleY((rowHeight - ch) / strips[i]->getContentSize().height);
        corners[i]->setFlippedX(i == 1);
        corners[i]->setFlippedY(top);
        if (top) {
            // Upside down: the strip stands on the row's bottom and the corner sits on the strip.
            strips[i]->setAnchorPoint(Vec2(0.5f, 0));
            strips[i]->setPosition(xs[i], 0);
            corners[i]->setAnchorPoint(Vec2(0.5f, 0));
            corners[i]->setPosition(xs[i], rowHeight - ch);
        } else {
            strips[i]->setAnchorPoint(Vec2(0.5f, 1));
            strips[i]->setPosition(xs[i], rowHeight);
            corners[i]->setAnchorPoint(Vec2(0.5f, 0));
            corners[i]->setPosition(xs[i], 0);
        }
        rowSprite->addChild(strips[i], 0, kEdgePiece);
        rowSprite->addChild(corners[i], 0, kEdgePiece);
    }
    return c;
}

float PopupRowPieces::AddSideEdgeSet(Sprite* rowSprite, float rowWidth, float rowHeight,
                                     const std::string& background) {
    // Only this exact background name selects the yellow edge; any other one gets the plain edge.
    const char* name =
        background == "MenuItem_yellow.png" ? "left_rounded_edge_yellow.png" : "left_rounded_edge.png";
    Sprite* edges[2] = {LoadImage(name), LoadImage(name)};
    if (!edges[0] || !edges[1]) return -1;
    const float e = edges[0]->getContentSize().width;
    SetTextureRect(rowSprite, rowWidth - 2 * e, rowHeight);
    rowSprite->setPositionX(rowSprite->getPositionX() + e);
    const float xs[2] = {-e / 2, rowSprite->getContentSize().width + e / 2};
    for (int i = 0; i < 2; ++i) {
        edges[i]->setFlippedX(i == 1);
        edges[i]->setAnchorPoint(Vec2(0.5f, 0));
        edges[i]->setPosition(xs[i], 0);
        edges[i]->setScaleY(rowHeight / edges[i]->getContentSize().height);
        rowSprite->addChild(edges[i], 0, kEdgePiece);
    }
    return e;
}

void PopupRowPieces::PlaceHeaderIcon(Sprite* rowSprite, Sprite* icon, float rowWidth, float rowHeight,
                                     const Vec2& relative, int tag) {
    // Shrinks only: an icon 60 high in a row of 30 gets scale 0.5, while a smaller one keeps its
    // size. This must come before the bounding box is read, as the box includes the scale.
    if (icon->getContentSize().height > rowHeight) icon->setScale(rowHeight / icon->getContentSize().height);
    const Size box = icon->getBoundingBox().size;
    const float sx = rowSprite->getScaleX();
    const float sy = rowSprite->getScaleY();
    // Dividing by the row's scale turns row measures into the sprite's own coordinates, so neither
    // scale may be zero. With a row width of 200, a box 40 wide and relative.x 0.5, the centre is
    // 160 * 0.5 + 20 = 100, or 50 when the row sprite is scaled by 2. The half box added assumes
    // an icon anchored at its centre.
    icon->setPosition(((rowWidth - box.width) * relative.x + box.width * 0.5f) / sx,
                      ((rowHeight - box.height) * relative.y + box.height * 0.5f) / sy);
    icon->setScale(icon->getScaleX() / sx, icon->getScaleY() / sy);
    rowSprite->addChild(icon, 0, tag);
}

void PopupRowPieces::TintEdgePieces(Node* node, const Color3B& colour) {
    // Looks at direct children only; icons and labels under other names keep their colours.
    for (Node* child : node->getChildren()) {
        if (child->getName() == kEdgePiece) child->setColor(colour);
    }
}

void PopupRowPieces::TintWithEdgePieces(Node* node, const Color3B& colour) {
    node->setColor(colour);
    TintEdgePieces(node, colour);
}
