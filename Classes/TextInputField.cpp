/*
 * Draws a comment field from three sprite-sheet pieces and a grey localized placeholder. Creation
 * gathers the pieces and the label before adding them as children, then lays them out over the
 * full visible width. Layout may run again for another width, because it sets scales from unscaled
 * content sizes instead of multiplying earlier ones.
 */
#include "TextInputField.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"

using cocos2d::Sprite;
using cocos2d::Vec2;

namespace {

constexpr float kPlaceholderFontSize = 7;
constexpr float kPlaceholderInset = 5;

// The zero anchor makes a position mean the piece's lower left corner, as Layout expects when it
// starts one piece where the last one ends. Null passes through so that init can refuse.
Sprite* piece(const char* frameName) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frameName);
    if (sprite != nullptr) sprite->setAnchorPoint(Vec2::ZERO);
    return sprite;
}

}  // namespace

TextInputField* TextInputField::create() {
    auto* field = new TextInputField();
    if (!field->init()) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

bool TextInputField::init() {
    if (!Widget::init()) return false;
    _left = piece("chat_input_left.png");
    _right = piece("chat_input_right.png");
    _stretcher = piece("chat_input_stretcher.png");
    if (_left == nullptr || _right == nullptr || _stretcher == nullptr) return false;

    _label = cocos2d::Label::create(LocalizationManager::GetInstance()->GetLanguageString("chat.comment"),
                                    Fonts::GOTHAMNARROW_MEDIUM, kPlaceholderFontSize,
                                    cocos2d::Size(DisplaySettings::MenuWidth, 0), cocos2d::TextHAlignment::LEFT,
                                    cocos2d::TextVAlignment::TOP);
    if (_label == nullptr) return false;
    _label->setColor(cocos2d::Color3B::GRAY);

    addChild(_left);
    addChild(_right);
    addChild(_stretcher);
    addChild(_label);
    Layout(cocos2d::Director::getInstance()->getVisibleSize().width);
    setTouchEnabled(true);
    return true;
}

void TextInputField::Layout(float width) {
    float leftWidth = _left->getContentSize().width;
    float leftBoxWidth = _left->getBoundingBox().size.width;
    // Whole points, so the middle never overlaps the right end by a fraction.
    float stretched = std::trunc(width - 2 * leftWidth);
    // For a width of 320 and ends 12 wide, the middle covers 296; a picture 4 wide is then scaled
    // by 74.
    _stretcher->setScaleX(stretched / _stretcher->getContentSize().width);
    // The middle is as high as the ends, whatever its picture's height: left at its own, the placeholder
    // stood over the scene's background rather than on the field.
    const float middleHeight = _stretcher->getContentSize().height;
    if (middleHeight > 0) _stretcher->setScaleY(_left->getContentSize().height / middleHeight);
    _stretcher->setPositionX(leftBoxWidth);
    // Reads the scaled width, so the scale has to be set first.
    _right->setPositionX(leftBoxWidth + _stretcher->getBoundingBox().size.width);
    // A label is anchored at its centre, hence half its width on top of the inset.
    _label->setPosition(leftBoxWidth + _label->getContentSize().width / 2 + kPlaceholderInset,
                        _left->getContentSize().height / 2);
    setContentSize(cocos2d::Size(width, _left->getContentSize().height));
}
