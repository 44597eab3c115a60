/*
 * Puts one legacy text label inside a node and drives it from a stored style record. Both create
 * calls end in initWithString, which makes the inner label, adds it as a child and hands over to
 * updateStyle; setFontStyle runs that same step again with a new record. The setters write through
 * to the inner label, while colour and opacity are also kept in fields for the getters. After a
 * change of text or style the node copies the label's content size.
 */
#include "game/ui/StyledLabelTTF.h"

#include <cmath>

#include "2d/LabelTTF.h"
#include "ViewMetrics.h"
#include "game/ui/PixelPerfectTTF.h"

using cocos2d::Size;
using cocos2d::TextHAlignment;
using cocos2d::TextVAlignment;

namespace {

constexpr Style::FontStyle kDefaultStyle{"Helvetica", 12, {0, 0, 0}, 1,      0, {0, 0, 0},
                                         0,           0,  255,       {0, 0}, 0, 0};

// True for a fixed box: the style gives dimensions and does not grow. Only then does the style's
// horizontal alignment count; otherwise updateStyle centres the text.
bool hasBox(const Style::FontStyle& style) {
    return !style.dimensions.equals(Size::ZERO) && !style.grow;
}

}  // namespace

StyledLabelTTF* StyledLabelTTF::create(const char* text, Style::FontStyle style) {
    return create(text, style, true);
}

StyledLabelTTF* StyledLabelTTF::create(const char* text, Style::FontStyle style, bool pixelPerfect) {
    auto* label = new StyledLabelTTF();
    label->initWithString(text, style, pixelPerfect);
    label->autorelease();
    return label;
}

bool StyledLabelTTF::init() {
    return initWithString("", kDefaultStyle, true);
}

bool StyledLabelTTF::initWithString(const char* text, Style::FontStyle style, bool pixelPerfect) {
    m_fontStyle = style;
    const char* safeText = text ? text : "";
    const float size = style.fontSize;
    if (pixelPerfect) {
        m_label = PixelPerfectTTF::create(safeText, style.fontName, size, Size::ZERO, TextHAlignment::CENTER,
                                          TextVAlignment::TOP);
    } else {
        m_label = cocos2d::LabelTTF::create(safeText, style.fontName, size, Size::ZERO,
                                            TextHAlignment::CENTER, TextVAlignment::TOP);
    }
    m_label->setVerticalAlignment(static_cast<TextVAlignment>(style.vAlignment));
    addChild(m_label, 1);
    // Needs m_label, so it comes last; it replaces the unscaled font size used at creation with
    // the scaled one.
    updateStyle();
    return true;
}

void StyledLabelTTF::updateStyle() {
    const int alignment = hasBox(m_fontStyle) ? m_fontStyle.hAlignment : 1;
    m_color = m_fontStyle.fontColor;
    m_label->setFontName(m_fontStyle.fontName);
    // Scaled first, then rounded to a whole size: 12 at a factor of 1.3 is 15.6 and becomes 16.
    m_label->setFontSize(std::round(m_fontStyle.fontSize * ViewMetrics::fontScaleFactor));
    m_label->setHorizontalAlignment(static_cast<TextHAlignment>(alignment));
    m_label->setColor(m_fontStyle.fontColor);
    Size box = m_fontStyle.dimensions;
    // The font must be set before this measurement. When growing, the dimensions act as padding:
    // (10, 4) around a text of 50 by 12 gives a box of 60 by 16.
    if (m_fontStyle.grow) {
        const Size text = m_label->getContentSize();
        box = Size(box.width + text.width, box.height + text.height);
    }
    if (!box.equals(Size::ZERO)) m_label->setDimensions(box);
    setContentSize(m_label->getContentSize());
}

void StyledLabelTTF::setFontStyle(Style::FontStyle style) {
    m_fontStyle = style;
    updateStyle();
}

void StyledLabelTTF::setString(const std::string& text) {
    m_label->setString(text);
    setContentSize(m_label->getContentSize());
}

const std::string& StyledLabelTTF::getString() const {
    return m_label->getString();
}

void StyledLabelTTF::setColor(const cocos2d::Color3B& color) {
    m_color = color;
    m_label->setColor(color);
}

void StyledLabelTTF::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    m_label->setOpacity(opacity);
}

void StyledLabelTTF::setVisible(bool visible) {
    Node::setVisible(visible);
    m_label->setVisible(visible);
}

void StyledLabelTTF::setAnchorPoint(const cocos2d::Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    // The inner label is held by its lower-left corner at this node's origin, so the anchor shifts
    // the node as a whole and is not applied to the text a second time.
    m_label->setAnchorPoint(cocos2d::Vec2::ZERO);
}

void StyledLabelTTF::setScale(float scale) {
    m_label->setScale(scale);
}

void StyledLabelTTF::setScaleX(float scaleX) {
    m_label->setScaleX(scaleX);
}

void StyledLabelTTF::setScaleY(float scaleY) {
    m_label->setScaleY(scaleY);
}
