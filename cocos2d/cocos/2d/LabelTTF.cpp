/*
 * Wraps a child Label and forwards text, font, alignment and blend settings to it, so the node
 * keeps no text state of its own. The child's size depends on those settings, so setters that can
 * change it raise _contentDirty. visit then copies the child's size to this node before drawing,
 * and getContentSize and getBoundingBox copy it at once for callers that cannot wait.
 */
#include "2d/LabelTTF.h"

#include <new>

#include "2d/Label.h"
#include "base/StringUtils.h"

NS_CC_BEGIN

LabelTTF::LabelTTF() {
    _renderLabel = Label::create();
    // Puts the child's lower left corner on this node's origin, so both cover the same area once
    // the sizes match.
    _renderLabel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(_renderLabel);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Colour and opacity set on this node reach the drawn text only by cascading to the child.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF* LabelTTF::create() {
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& string, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    // The result can be ignored, as initWithString has no path that returns false.
    label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& string, FontDefinition& textDefinition) {
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    label->_renderLabel->setFontDefinition(textDefinition);
    label->_renderLabel->setString(string);
    // Set by hand because this path goes straight to the child and bypasses the setters that raise
    // the flag.
    label->_contentDirty = true;
    label->autorelease();
    return label;
}

bool LabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    _renderLabel->setString(string);
    _renderLabel->setSystemFontSize(fontSize);
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _renderLabel->setAlignment(hAlignment, vAlignment);
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
    return true;
}

void LabelTTF::setString(const std::string& label) {
    _renderLabel->setString(label);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const {
    return _renderLabel->getString();
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) {
    _renderLabel->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const {
    return _renderLabel->getBlendFunc();
}

void LabelTTF::setFlippedX(bool flippedX) {
    _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY) {
    _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f);
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    // The child takes both alignments together, so the one that is not changing is read back and
    // passed along.
    _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
    _contentDirty = true;
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment) {
    _renderLabel->setAlignment(_renderLabel->getHorizontalAlignment(), alignment);
    _contentDirty = true;
}

void LabelTTF::setDimensions(const Size& dim) {
    _renderLabel->setDimensions(dim.width, dim.height);
    _contentDirty = true;
}

void LabelTTF::setFontSize(float fontSize) {
    _renderLabel->setSystemFontSize(fontSize);
    _contentDirty = true;
}

void LabelTTF::setFontName(const std::string& fontName) {
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
}

const Size& LabelTTF::getContentSize() const {
    // The size is refreshed even though the method is const, so a caller gets the right value
    // straight after a setter, before any visit. The dirty flag stays raised, and the next visit
    // simply copies the size again.
    const_cast<LabelTTF*>(this)->setContentSize(_renderLabel->getContentSize());
    return _contentSize;
}

Rect LabelTTF::getBoundingBox() const {
    // Called for its side effect: the base method computes the box from this node's stored size.
    getContentSize();
    return Node::getBoundingBox();
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (_contentDirty) {
        // Must happen before Node::visit, because the node's anchor offset, and with it the
        // child's position on screen, depends on the content size.
        setContentSize(_renderLabel->getContentSize());
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

std::string LabelTTF::getDescription() const {
    return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                               _renderLabel->getSystemFontName().c_str(), _renderLabel->getSystemFontSize(),
                               _renderLabel->getString().c_str());
}

NS_CC_END
