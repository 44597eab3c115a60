/*
 * Builds the texts, labels and sprites of shop rows; the labels and sprites are new nodes that the
 * caller adds to its own tree. LineHeight and StyledLabel both go through
 * PopupRowPieces::MakeLabel, so measuring and drawing use the same font handling. Strip pieces
 * start from FrameSprite, where an empty frame name yields null, and HeaderStrip leaves such a
 * piece out.
 */
#include "ShopMenuRows.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "LocalizationManager.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

std::string ShopMenuRows::Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

std::string ShopMenuRows::ForLocale(const CurrencyConfig::TextMap& texts, const std::string& locale) {
    // For "pt_br" the keys tried are "pt_br", "pt" and "en". Without an underscore find returns
    // npos, so substr keeps the whole name and the same key is looked up twice.
    for (const std::string& key : {locale, locale.substr(0, locale.find('_')), std::string("en")}) {
        const auto found = texts.find(key);
        if (found != texts.end()) return found->second;
    }
    return std::string();
}

float ShopMenuRows::LineHeight(const _textProperties& style) {
    Label* probe = PopupRowPieces::MakeLabel("Ag", style.fontName, style.fontSize, Size::ZERO, 0);
    return probe != nullptr ? probe->getContentSize().height : static_cast<float>(style.fontSize);
}

Label* ShopMenuRows::StyledLabel(const std::string& text, const _textProperties& style, const Size& box,
                                 TextHAlignment alignment) {
    Label* label =
        PopupRowPieces::MakeLabel(text, style.fontName, style.fontSize, box, static_cast<int>(alignment));
    if (label == nullptr) label = Label::create();
    label->setTextColor(Color4B(style.color, 255));
    label->setAnchorPoint(Vec2::ZERO);
    return label;
}

Sprite* ShopMenuRows::FrameSprite(const std::string& name) {
    return name.empty() ? nullptr : Sprite::createWithSpriteFrameName(name);
}

Sprite* ShopMenuRows::Stretched(const std::string& frame, float width, float height) {
    Sprite* piece = FrameSprite(frame);
    if (piece == nullptr) return nullptr;
    const Size natural = piece->getContentSize();
    piece->setAnchorPoint(Vec2::ZERO);
    // The scale is target over natural size: a frame 20 wide stretched to 250 gets 12.5. A side of
    // zero keeps its scale, which avoids dividing by zero.
    if (natural.width > 0) piece->setScaleX(width / natural.width);
    if (natural.height > 0) piece->setScaleY(height / natural.height);
    return piece;
}

Sprite* ShopMenuRows::HeaderStrip(const std::string& background, const std::string& leftCap,
                                  const std::string& rightCap, float width, float height) {
    Sprite* card = Sprite::create();
    card->setAnchorPoint(Vec2::ZERO);
    card->setContentSize(Size(width, height));
    Sprite* left = FrameSprite(leftCap);
    Sprite* right = FrameSprite(rightCap);
    const float leftWidth = left ? left->getContentSize().width : 0;
    const float rightWidth = right ? right->getContentSize().width : 0;
    if (left) {
        left->setAnchorPoint(Vec2::ZERO);
        left->setScaleY(height / left->getContentSize().height);
        card->addChild(left);
    }
    // At width 300 with caps of 20 and 30 the middle gets 250 and starts at x 20. A missing cap
    // counts as 0, so the middle grows over its place.
    if (Sprite* middle = Stretched(background, width - leftWidth - rightWidth, height)) {
        middle->setPositionX(leftWidth);
        card->addChild(middle);
    }
    if (right) {
        right->setAnchorPoint(Vec2::ZERO);
        right->setScaleY(height / right->getContentSize().height);
        right->setPositionX(width - rightWidth);
        card->addChild(right);
    }
    return card;
}
