/*
 * Runs a check-style widget made of five stacked sprites, which are created once and then shown or
 * hidden. Loading a texture marks its sprite for refitting, and adaptRenderers() later scales and
 * centres the marked ones to the widget's size. The press-state handlers choose the visible
 * sprites, falling back to a zoom or a grey shader when no image was loaded for the state.
 * initRenderer() has to run before the other methods, since they use the sprites without testing
 * them.
 */
#include "ui/AbstractCheckButton.h"

#include "2d/Sprite.h"

NS_CC_BEGIN

namespace ui {

namespace {

// Negative, so the sprites are drawn before the widget's own children of z-order 0 and above.
const int kRendererZ = -1;
const int kProtectedTag = -1;
// While pressed without a pressed-background image, the background and the cross grow by this much.
const float kZoomScale = 0.1f;

}  // namespace

bool AbstractCheckButton::init() {
    if (!Widget::init()) return false;
    // Uses the cross sprite, so it must come after Widget::init(), by which time the sprites have
    // to exist.
    setSelected(false);
    setTouchEnabled(true);
    return true;
}

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureResType texType) {
    // Qualified, so that a subclass's own init() is not run from here.
    if (!AbstractCheckButton::init()) return false;
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void AbstractCheckButton::initRenderer() {
    _backGroundBoxRenderer = Sprite::create();
    _backGroundSelectedBoxRenderer = Sprite::create();
    _frontCrossRenderer = Sprite::create();
    _backGroundBoxDisabledRenderer = Sprite::create();
    _frontCrossDisabledRenderer = Sprite::create();
    // All five share one z-order and therefore stack in the order they are added: the cross lies
    // over both normal backgrounds, and the disabled cross over the disabled background.
    for (Sprite* renderer : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                             _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer}) {
        addProtectedChild(renderer, kRendererZ, kProtectedTag);
    }
}

// With LOCAL and an empty name the sprite keeps its current picture, although the callers still
// store the empty name.
void AbstractCheckButton::loadInto(Sprite* renderer, const std::string& name, TextureResType texType) {
    if (texType == TextureResType::LOCAL) {
        if (!name.empty()) renderer->setTexture(name);
    } else if (texType == TextureResType::PLIST) {
        renderer->setSpriteFrame(name);
    }
}

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureResType texType) {
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void AbstractCheckButton::loadTextureBackGround(const std::string& backGround, TextureResType texType) {
    _backGroundFileName = backGround;
    _backGroundTexType = texType;
    loadInto(_backGroundBoxRenderer, backGround, texType);
    updateChildrenDisplayedRGBA();
    // Only the normal background drives the widget's size; the other images are fitted to whatever
    // size results.
    updateContentSizeWithTextureSize(_backGroundBoxRenderer->getContentSize());
    _backGroundBoxRendererAdaptDirty = true;
}

// Leaves the stored file name and texture type as they were. A null frame keeps the current
// picture but still refreshes the size and the dirty flag.
void AbstractCheckButton::loadTextureBackGround(SpriteFrame* frame) {
    if (frame) _backGroundBoxRenderer->setSpriteFrame(frame);
    updateChildrenDisplayedRGBA();
    updateContentSizeWithTextureSize(_backGroundBoxRenderer->getContentSize());
    _backGroundBoxRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& name, TextureResType texType) {
    _backGroundSelectedFileName = name;
    // This flag, not the sprite's content, decides whether a press swaps the background or zooms
    // it.
    _isBackgroundSelectedTextureLoaded = !name.empty();
    _backGroundSelectedTexType = texType;
    loadInto(_backGroundSelectedBoxRenderer, name, texType);
    updateChildrenDisplayedRGBA();
    _backGroundSelectedBoxRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& name, TextureResType texType) {
    _frontCrossFileName = name;
    _frontCrossTexType = texType;
    loadInto(_frontCrossRenderer, name, texType);
    updateChildrenDisplayedRGBA();
    _frontCrossRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& name, TextureResType texType) {
    _backGroundDisabledFileName = name;
    // Tested together with the flag of the disabled cross: unless both are set, the disabled state
    // greys the normal background instead of swapping it.
    _isBackgroundDisabledTextureLoaded = !name.empty();
    _backGroundDisabledTexType = texType;
    loadInto(_backGroundBoxDisabledRenderer, name, texType);
    updateChildrenDisplayedRGBA();
    _backGroundBoxDisabledRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType) {
    _frontCrossDisabledFileName = name;
    _isFrontCrossDisabledTextureLoaded = !name.empty();
    _frontCrossDisabledTexType = texType;
    loadInto(_frontCrossDisabledRenderer, name, texType);
    updateChildrenDisplayedRGBA();
    _frontCrossDisabledRendererAdaptDirty = true;
}

void AbstractCheckButton::setSelected(bool selected) {
    if (selected == _isSelected) return;
    _isSelected = selected;
    _frontCrossRenderer->setVisible(selected);
}

Node* AbstractCheckButton::getVirtualRenderer() { return _backGroundBoxRenderer; }

Size AbstractCheckButton::getVirtualRendererSize() const { return _backGroundBoxRenderer->getContentSize(); }

void AbstractCheckButton::onSizeChanged() {
    Widget::onSizeChanged();
    // Nothing is rescaled here. The flags leave the work to adaptRenderers(), so several size
    // changes in a row cost one fit.
    _backGroundBoxRendererAdaptDirty = _backGroundSelectedBoxRendererAdaptDirty = _frontCrossRendererAdaptDirty =
        _backGroundBoxDisabledRendererAdaptDirty = _frontCrossDisabledRendererAdaptDirty = true;
}

// Stretches the texture to the widget without keeping its proportions: a 40x40 texture in an 80x60
// widget gets scales of 2 and 1.5. When the widget ignores its set size, the scale stays 1 and the
// sprite is only centred.
void AbstractCheckButton::fitRenderer(Sprite* renderer, bool storeScale) {
    float sx = 1.0f, sy = 1.0f;
    bool centre = true;
    if (!_ignoreSize) {
        const Size texture = renderer->getContentSize();
        if (texture.width <= 0 || texture.height <= 0) {
            centre = false;  // nothing to fit: the position is left alone
        } else {
            sx = _contentSize.width / texture.width;
            sy = _contentSize.height / texture.height;
        }
    }
    renderer->setScaleX(sx);
    renderer->setScaleY(sy);
    // An empty texture stores 1, so the press zoom has a base to add to in that case as well.
    if (storeScale) {
        _backgroundTextureScaleX = sx;
        _backgroundTextureScaleY = sy;
    }
    if (centre) renderer->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

void AbstractCheckButton::adaptRenderers() {
    // The flag is taken by reference, so that clearing it here clears the member.
    auto adapt = [this](Sprite* renderer, bool& dirty, bool storeScale) {
        if (!dirty) return;
        fitRenderer(renderer, storeScale);
        dirty = false;
    };
    // Only the background stores its scale, because scaleFrontAndBack() works from that single
    // pair for both of its sprites.
    adapt(_backGroundBoxRenderer, _backGroundBoxRendererAdaptDirty, true);
    adapt(_backGroundSelectedBoxRenderer, _backGroundSelectedBoxRendererAdaptDirty, false);
    adapt(_frontCrossRenderer, _frontCrossRendererAdaptDirty, false);
    adapt(_backGroundBoxDisabledRenderer, _backGroundBoxDisabledRendererAdaptDirty, false);
    adapt(_frontCrossDisabledRenderer, _frontCrossDisabledRendererAdaptDirty, false);
}

void AbstractCheckButton::setFrontAndBackShader(bool grey) {
    GLProgramState* state = grey ? getGrayGLProgramState() : getNormalGLProgramState();
    _backGroundBoxRenderer->setGLProgramState(state);
    _frontCrossRenderer->setGLProgramState(state);
}

// The extra is added, not multiplied: a stored scale of 2 with an extra of 0.1 gives 2.1, and a
// stored 0.5 gives 0.6. An extra of 0 puts the stored scale back.
void AbstractCheckButton::scaleFrontAndBack(float extra) {
    for (Sprite* renderer : {_backGroundBoxRenderer, _frontCrossRenderer}) {
        renderer->setScaleX(_backgroundTextureScaleX + extra);
        renderer->setScaleY(_backgroundTextureScaleY + extra);
    }
}

void AbstractCheckButton::onPressStateChangedToNormal() {
    _backGroundBoxRenderer->setVisible(true);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    setFrontAndBackShader(false);
    scaleFrontAndBack(0.0f);
    if (_isSelected) {
        _frontCrossRenderer->setVisible(true);
        // scaleFrontAndBack() has just given the cross the background's scale. If the two textures
        // differ in size, the cross needs its own fit again, which this flag requests.
        _frontCrossRendererAdaptDirty = true;
    }
}

void AbstractCheckButton::onPressStateChangedToPressed() {
    // Clears the grey that a disabled state may have left on the two sprites.
    setFrontAndBackShader(false);
    if (!_isBackgroundSelectedTextureLoaded) {
        scaleFrontAndBack(kZoomScale);
        return;
    }
    _backGroundBoxRenderer->setVisible(false);
    _backGroundSelectedBoxRenderer->setVisible(true);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
}

void AbstractCheckButton::onPressStateChangedToDisabled() {
    if (_isBackgroundDisabledTextureLoaded && _isFrontCrossDisabledTextureLoaded) {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundBoxDisabledRenderer->setVisible(true);
    } else {
        setFrontAndBackShader(true);
    }
    _backGroundSelectedBoxRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    scaleFrontAndBack(0.0f);
    if (_isSelected) {
        _frontCrossDisabledRenderer->setVisible(true);
        _frontCrossDisabledRendererAdaptDirty = true;
    }
}

void AbstractCheckButton::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<AbstractCheckButton*>(widget);
    if (!model) return;
    auto frameOf = [](Sprite* sprite) { return sprite->getSpriteFrame(); };
    // Goes through the loader, unlike the four sprites below, because the background also has to
    // set the widget's content size.
    loadTextureBackGround(frameOf(model->_backGroundBoxRenderer));
    // A source without a frame leaves the target's picture as it is.
    auto copyFrame = [&](Sprite* target, Sprite* source) {
        if (SpriteFrame* frame = frameOf(source)) target->setSpriteFrame(frame);
    };
    copyFrame(_backGroundSelectedBoxRenderer, model->_backGroundSelectedBoxRenderer);
    copyFrame(_frontCrossRenderer, model->_frontCrossRenderer);
    copyFrame(_backGroundBoxDisabledRenderer, model->_backGroundBoxDisabledRenderer);
    copyFrame(_frontCrossDisabledRenderer, model->_frontCrossDisabledRenderer);
    setSelected(model->_isSelected);
    // The frames above were set directly on the sprites, bypassing the loaders that set these
    // flags, so the flags are copied by hand.
    _isBackgroundSelectedTextureLoaded = model->_isBackgroundSelectedTextureLoaded;
    _isBackgroundDisabledTextureLoaded = model->_isBackgroundDisabledTextureLoaded;
    _isFrontCrossDisabledTextureLoaded = model->_isFrontCrossDisabledTextureLoaded;
    _backgroundTextureScaleX = model->_backgroundTextureScaleX;
    _backgroundTextureScaleY = model->_backgroundTextureScaleY;
    // The background's flag is absent because loadTextureBackGround() has already set it.
    _backGroundSelectedBoxRendererAdaptDirty = _frontCrossRendererAdaptDirty =
        _backGroundBoxDisabledRendererAdaptDirty = _frontCrossDisabledRendererAdaptDirty = true;
}

}  // namespace ui

NS_CC_END
