/*
 * Implements a text widget as a wrapper around one label, which holds the string, colors,
 * alignment and dimensions. Setters that can change the text's extent pass the label's new size to
 * the widget and mark the layout dirty; adaptRenderers later does the scaling and centering once
 * for all of them. The font kind in _type, chosen by setFontName, decides how later size changes
 * reach the label. Font name, font size and shadow settings are also kept in the widget, and
 * cloning reads them from there.
 */
#include "ui/Text.h"

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "platform/FileUtils.h"

NS_CC_BEGIN

namespace ui {

namespace {

// Registers the class under the name "Text" during static initialization, so the object factory
// can create it by name.
const ObjectFactory::TInfo s_textType("Text", &Text::createInstance);

// Expects 0 to 1 and truncates: 1.0 gives 255 and 0.5 gives 127.
uint8_t channel(float value) { return static_cast<uint8_t>(value * 255); }

}  // namespace

Text* Text::create() {
    auto* widget = new Text();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* widget = new Text();
    if (widget->init(textContent, fontName, fontSize)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* Text::createInstance() { return Text::create(); }

bool Text::init() { return Widget::init(); }

// Widget::init has to come first, since it creates the label that the setters use. The font name
// precedes the size because it settles _type, which setFontSize branches on.
bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!Widget::init()) return false;
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

// Differs from the factory name "Text", so the two strings are not interchangeable.
std::string Text::getDescription() const { return "Label"; }

// The protected child list keeps the label alive; _labelRenderer is a plain pointer to it.
void Text::initRenderer() {
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, -1, -1);
}

Node* Text::getVirtualRenderer() { return _labelRenderer; }

Size Text::getVirtualRendererSize() const { return _labelRenderer->getContentSize(); }

// Run this after any label change that can alter its measured size, or the widget keeps its old
// size and scale.
void Text::updateSizeFromLabel() {
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

void Text::setFontName(const std::string& name) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        // A config carries both file and size, so the remembered size goes in with the new file.
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->setSystemFontName(name);
        // _type still holds the previous font kind here and must be overwritten after this check,
        // or a change from a font file would go unnoticed.
        if (_type == Type::TTF) _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    }
    _fontName = name;
    updateSizeFromLabel();
}

void Text::setFontSize(float size) {
    if (_type == Type::TTF) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    } else {
        _labelRenderer->setSystemFontSize(size);
    }
    _fontSize = size;
    updateSizeFromLabel();
}

void Text::setString(const std::string& text) {
    if (text == _labelRenderer->getString()) return;
    _labelRenderer->setString(text);
    updateSizeFromLabel();
}

const std::string& Text::getString() const { return _labelRenderer->getString(); }

void Text::setTextAreaSize(const Size& size) {
    _labelRenderer->setDimensions(size.width, size.height);
    // The fixed size is updated before updateSizeFromLabel runs the widget's own sizing.
    if (!_ignoreSize) _customSize = size;
    updateSizeFromLabel();
}

const Size& Text::getTextAreaSize() const { return _labelRenderer->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const { return _labelRenderer->getHorizontalAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const { return _labelRenderer->getVerticalAlignment(); }

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }

const Color4B& Text::getTextColor() const { return _labelRenderer->getTextColor(); }

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    _shadowColor = shadowColor;
    _shadowOffset = offset;
    _shadowBlurRadius = blurRadius;
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

Color4B Text::getShadowColor() const { return _shadowColor; }

Color4B Text::getEffectColor() const {
    const Color4F& color = _labelRenderer->getEffectColor();
    return Color4B(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

// Measures the text at its natural size. With a fixed size, the label's dimensions are cleared to
// 0 by 0, which lifts the wrapping limits, then measured and set back to the widget's content
// size. The label is changed for a moment, which is why the method is not const.
Size Text::getAutoRenderSize() {
    Size size = _labelRenderer->getContentSize();
    if (!_ignoreSize) {
        _labelRenderer->setDimensions(0, 0);
        size = _labelRenderer->getContentSize();
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

// The dirty flag lets several setter calls share one layout pass.
void Text::adaptRenderers() {
    if (!_labelRendererAdaptDirty) return;
    labelScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void Text::labelScaleChangedWithSize() {
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        // The dimensions are set before measuring, because wrapping can change the label's size. A
        // widget of 200 by 50 whose label then measures 160 by 50 gets scales of 1.25 and 1.
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size textureSize = _labelRenderer->getContentSize();
        // An empty label has no size to scale from.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        _normalScaleValueX = _contentSize.width / textureSize.width;
        _normalScaleValueY = _contentSize.height / textureSize.height;
        _labelRenderer->setScaleX(_normalScaleValueX);
        _labelRenderer->setScaleY(_normalScaleValueY);
    }
    _labelRenderer->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

// Restores the scales stored by the last layout, so repeated presses do not add up.
void Text::onPressStateChangedToNormal() {
    if (!_touchScaleChangeEnabled) return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
    if (!_touchScaleChangeEnabled) return;
    // The offset is added, not multiplied: with the default 0.5, a scale of 1 becomes 1.5 and a
    // scale of 2 becomes 2.5.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

void Text::onPressStateChangedToDisabled() {}

Widget* Text::createCloneInstance() { return Text::create(); }

// Fills a fresh clone from its model; a widget of another type is ignored. The order matters: the
// font name fixes _type before the size is applied, and the content size follows the text setters
// because each of those may resize the widget.
void Text::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Text*>(widget);
    if (!model) return;
    Label* label = model->_labelRenderer;
    setFontName(model->_fontName);
    setFontSize(model->_fontSize);
    setTextColor(label->getTextColor());
    setString(label->getString());
    _touchScaleChangeEnabled = model->_touchScaleChangeEnabled;
    setTextHorizontalAlignment(label->getHorizontalAlignment());
    setTextVerticalAlignment(label->getVerticalAlignment());
    setTextAreaSize(label->getDimensions());
    setContentSize(model->getContentSize());
    switch (label->getLabelEffectType()) {
        case LabelEffect::OUTLINE:
            _labelRenderer->enableOutline(model->getEffectColor(), static_cast<int>(label->getOutlineSize()));
            // An outline can enlarge the label, so the size is taken again.
            updateSizeFromLabel();
            break;
        case LabelEffect::GLOW:
            // Glow is passed on just for font files; a system font copy goes without it.
            if (_type == Type::TTF) _labelRenderer->enableGlow(model->getEffectColor());
            break;
        default:
            break;
    }
    if (label->isShadowEnabled()) enableShadow(model->_shadowColor, model->_shadowOffset, model->_shadowBlurRadius);
}

}  // namespace ui

NS_CC_END
