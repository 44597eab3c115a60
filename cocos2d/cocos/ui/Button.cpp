/*
 * Builds a push button from three image renderers (normal, pressed, disabled) and a title label
 * that is created only when first needed. Loading an image records its size and a loaded flag and
 * marks its renderer dirty; adaptRenderers() later resizes and centres the dirty ones. The
 * press-state handlers choose the visible renderer from the loaded flags, and zoom or grey the
 * normal image when a state has none of its own. The normal image gives the button its natural
 * size, or the title does when there is no such image.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cctype>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "platform/FileUtils.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

NS_CC_BEGIN

namespace ui {

namespace {

// Constructing this static object registers the factory function, so that a button can be created
// from its type name.
const ObjectFactory::TInfo s_buttonType("Button", &Button::createInstance);

// Both are negative, which draws them before the button's own children of z-order 0 and above. The
// title has the higher value and so lies over the images.
const int kRendererZ = -2;
const int kTitleZ = -1;
const int kProtectedTag = -1;

std::string lowerCase(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for most negative values,
    // which a plain char can hold for non-ASCII bytes in a path.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

Button* Button::create() {
    auto* widget = new Button();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    // Not autoreleased yet at this point, so the object is deleted directly.
    delete widget;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* widget = new Button();
    if (widget->init(normalImage, selectedImage, disableImage, texType)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* Button::createInstance() { return Button::create(); }

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    // Qualified, so that a subclass's init() is not run from here.
    if (!Button::init()) return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

std::string Button::getDescription() const { return "Button"; }

void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        // setScale9Enabled() switches all three renderers to SLICE and back together.
        renderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        addProtectedChild(renderer, kRendererZ, kProtectedTag);
    }
}

// Called by the title setters, so they work in whatever order they are used. A button without a
// title has no label, which is why other methods test _titleRenderer.
void Button::createTitleRendererIfNeeded() {
    if (_titleRenderer) return;
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, kTitleZ, kProtectedTag);
}

void Button::centreTitle() {
    if (_titleRenderer) _titleRenderer->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

// Returns whether a name was given, not whether the image could be found. The setup methods store
// the result as the loaded flag.
bool Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType) {
    if (name.empty()) {
        // An empty name removes the image that was there, rather than keeping it.
        renderer->resetRender();
        return false;
    }
    if (texType == TextureResType::LOCAL) {
        renderer->initWithFile(name);
    } else {
        renderer->initWithSpriteFrameName(name);
    }
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    _normalFileName = normal;
    _normalTexType = texType;
    const bool loaded = loadInto(_buttonNormalRenderer, normal, texType);
    // When the button keeps its own size but has none yet, the first normal image supplies it.
    // This comes before setupNormalTexture(), which updates the content size.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) _customSize = _buttonNormalRenderer->getContentSize();
    setupNormalTexture(loaded);
}

void Button::setupNormalTexture(bool loaded) {
    // Read right after loading, because adaptRenderers() later gives the renderer the button's
    // size and the image's natural size could no longer be read from it.
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    updateContentSizeWithTextureSize(_normalTextureSize);
    _normalTextureLoaded = loaded;
    _normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    _clickedFileName = selected;
    _pressedTexType = texType;
    setupPressedTexture(loadInto(_buttonClickedRenderer, selected, texType));
}

void Button::loadTexturePressed(SpriteFrame* frame) {
    _buttonClickedRenderer->initWithSpriteFrame(frame);
    setupPressedTexture(frame != nullptr);
}

// Unlike the normal image, a pressed or disabled one never changes the button's size.
void Button::setupPressedTexture(bool loaded) {
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _pressedTextureLoaded = loaded;
    _pressedTextureAdaptDirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    _disabledFileName = disabled;
    _disabledTexType = texType;
    setupDisabledTexture(loadInto(_buttonDisabledRenderer, disabled, texType));
}

void Button::loadTextureDisabled(SpriteFrame* frame) {
    _buttonDisabledRenderer->initWithSpriteFrame(frame);
    setupDisabledTexture(frame != nullptr);
}

void Button::setupDisabledTexture(bool loaded) {
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _disabledTextureLoaded = loaded;
    _disabledTextureAdaptDirty = true;
}

// Takes the larger width and the larger height separately: a 100x20 title over an 80x40 image
// gives 100x40.
Size Button::getNormalSize() const {
    Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
    Size image = _buttonNormalRenderer ? _buttonNormalRenderer->getContentSize() : Size::ZERO;
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

void Button::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    const auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        renderer->setRenderingType(type);
    }
    if (enabled) {
        // Nine-slice images always take the button's size; the old setting comes back when it ends.
        const bool ignoreBefore = _ignoreSize;
        // This call also sets _prevIgnoreSize to false, so the value saved above is written back
        // after it.
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        // _scale9Enabled is already false here; otherwise ignoreContentAdaptWithSize() would
        // refuse to restore a true value.
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Set again because the setters pass the insets to the renderers only while nine-slice is on.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    _brightStyle = BrightStyle::NONE;  // so that setBright rebuilds the press look
    setBright(_bright);
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
}

// The insets are cut to the size of the current image, so load the image first. They are stored
// even while nine-slice is off, and setScale9Enabled() applies them later.
void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled) _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled) _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled) _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
}

// Refuses true in nine-slice mode. A value that is accepted is also remembered as the one to
// restore when that mode ends.
void Button::ignoreContentAdaptWithSize(bool ignore) {
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void Button::updateContentSize() {
    if (_ignoreSize) setContentSize(getVirtualRendererSize());
}

// The title counts only when there is no normal image and its text is not empty; otherwise the
// image size is used.
Size Button::getVirtualRendererSize() const {
    if (_titleRenderer && !_normalTextureLoaded && !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return _normalTextureSize;
}

Node* Button::getVirtualRenderer() {
    // The disabled look wins over the press style.
    if (!_bright) return _buttonDisabledRenderer;
    switch (_brightStyle) {
        case BrightStyle::NORMAL:
            return _buttonNormalRenderer;
        case BrightStyle::HIGHLIGHT:
            return _buttonClickedRenderer;
        // Reached for BrightStyle::NONE, for instance, so callers must be ready for a null result.
        default:
            return nullptr;
    }
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    centreTitle();
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
}

void Button::adaptRenderers() {
    const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    auto adapt = [&](Scale9Sprite* renderer, bool& dirty) {
        if (!dirty) return;
        // Every renderer takes the button's full size, so swapping images on a press does not
        // change the area covered.
        renderer->setPreferredSize(_contentSize);
        renderer->setPosition(centre);
        dirty = false;
    };
    adapt(_buttonNormalRenderer, _normalTextureAdaptDirty);
    adapt(_buttonClickedRenderer, _pressedTextureAdaptDirty);
    adapt(_buttonDisabledRenderer, _disabledTextureAdaptDirty);
}

void Button::resetScale(Node* node, float scale) {
    // A scale action still running would overwrite the new scale on its next step.
    node->stopAllActions();
    node->setScale(scale);
}

void Button::onPressStateChangedToNormal() {
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    // Removes the grey that the disabled state may have left.
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    // With a pressed image a press swaps renderers instead of zooming, so there is no scale to
    // undo.
    if (_pressedTextureLoaded) return;
    resetScale(_buttonNormalRenderer, 1.0f);
    if (_titleRenderer) resetScale(_titleRenderer, 1.0f);
}

void Button::onPressStateChangedToPressed() {
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    _buttonDisabledRenderer->setVisible(false);
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        return;
    }
    // Without a pressed image the normal one (and the title) grows at once to show the press.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    // The scale is set, not multiplied: a zoom scale of 0.1 gives 1.1 however often the button is
    // pressed.
    resetScale(_buttonNormalRenderer, 1.0f + _zoomScale);
    if (_titleRenderer) resetScale(_titleRenderer, 1.0f + _zoomScale);
}

void Button::onPressStateChangedToDisabled() {
    // A disabled image replaces the normal one; failing that, the normal image is greyed. With
    // neither, there is no image to grey.
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _buttonClickedRenderer->setVisible(false);
    _buttonNormalRenderer->setScale(1.0f);
    _buttonClickedRenderer->setScale(1.0f);
}

void Button::setTitleText(const std::string& text) {
    // Without a label getTitleText() returns an empty string, so setting an empty title creates no
    // label.
    if (text == getTitleText()) return;
    createTitleRendererIfNeeded();
    _titleRenderer->setString(text);
    // Passes the remembered size on to a label that may have just been created.
    setTitleFontSize(static_cast<float>(_fontSize));
    // Needed for bitmap fonts, where setTitleFontSize() skips this although a new text can change
    // the label's size.
    updateContentSize();
    centreTitle();
}

std::string Button::getTitleText() const { return _titleRenderer ? _titleRenderer->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color) {
    createTitleRendererIfNeeded();
    _titleRenderer->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

void Button::setTitleFontSize(float size) {
    createTitleRendererIfNeeded();
    // Fractions are cut off: 18.7 becomes 18.
    _fontSize = static_cast<int>(size);
    if (_type == FontType::SYSTEM) {
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
    } else if (_type == FontType::TTF) {
        // The configuration is read, changed and set as a whole, so the other font settings are
        // kept.
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(_fontSize);
        _titleRenderer->setTTFConfig(config);
    }
    // A bitmap font has its own fixed size, so the button keeps its size too.
    if (_type != FontType::BMFONT) updateContentSize();
}

void Button::setTitleFontName(const std::string& fontName) {
    createTitleRendererIfNeeded();
    // A name that exists as a file is loaded as a bitmap or TTF font; anything else is taken as
    // the name of a system font.
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        // Compared in lower case, so a file ending in .FNT also counts as a bitmap font.
        if (lowerCase(fontName).find(".fnt") != std::string::npos) {
            _titleRenderer->setBMFontFilePath(fontName, Vec2::ZERO, 0);
            _type = FontType::BMFONT;
        } else {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = static_cast<float>(_fontSize);
            _titleRenderer->setTTFConfig(config);
            _type = FontType::TTF;
        }
    } else {
        _titleRenderer->setSystemFontName(fontName);
        // _type still names the old font here. Assigning the new type earlier would mean the
        // refresh is never requested.
        if (_type == FontType::TTF) _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        _type = FontType::SYSTEM;
    }
    _fontName = fontName;
    updateContentSize();
}

// Asks the label for the font in use, by type; before a label exists, the stored name answers.
std::string Button::getTitleFontName() const {
    if (!_titleRenderer) return _fontName;
    switch (_type) {
        case FontType::SYSTEM:
            return _titleRenderer->getSystemFontName();
        case FontType::TTF:
            return _titleRenderer->getTTFConfig().fontFilePath;
        case FontType::BMFONT:
            return _titleRenderer->getBMFontFilePath();
    }
    return _fontName;
}

Widget* Button::createCloneInstance() { return Button::create(); }

void Button::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Button*>(widget);
    if (!model) return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    auto frameOf = [](Scale9Sprite* renderer) -> SpriteFrame* {
        Sprite* sprite = renderer->getSprite();
        // A renderer may have no inner sprite, and then there is no frame to copy.
        return sprite ? sprite->getSpriteFrame() : nullptr;
    };
    if (SpriteFrame* frame = frameOf(model->_buttonNormalRenderer)) {
        _buttonNormalRenderer->initWithSpriteFrame(frame);
        // Refreshes the size and dirty flag for the new frame, but takes the loaded flag from the
        // model.
        setupNormalTexture(model->_normalTextureLoaded);
    }
    // A null frame clears the loaded flag, so the copy falls back to the zoom or the grey for that
    // state.
    loadTexturePressed(frameOf(model->_buttonClickedRenderer));
    loadTextureDisabled(frameOf(model->_buttonDisabledRenderer));
    // Follows the images, because the insets are cut to the texture sizes that the setup methods
    // have just recorded.
    setCapInsetsNormalRenderer(model->_capInsetsNormal);
    setCapInsetsPressedRenderer(model->_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->_capInsetsDisabled);
    if (model->_titleRenderer) {
        setTitleText(model->getTitleText());
        // The name comes before the size because it sets _type, which decides how
        // setTitleFontSize() applies the size.
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(Color3B(model->_titleRenderer->getTextColor()));
    }
    setZoomScale(model->_zoomScale);
}

}  // namespace ui

NS_CC_END
